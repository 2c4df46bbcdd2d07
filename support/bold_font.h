// The bold font of the main dialog's caption label: one font for the whole
// program, made on first use from the first window's font and kept to the
// end. Lives in its own library (brevan_support_ui), as it needs the user
// interface layer and the other helpers do not.
#pragma once

class CWnd;

// Gives the window the bold font (redrawn). A null window does nothing; a
// first window without a font of its own makes no bold font.
void SetBoldFont(CWnd* window);
