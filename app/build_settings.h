// Values fixed when the program is built (CMake cache variables).
#pragma once

// The maker's web address, shown by both dialogs and opened by the link.
extern const char* const kMakerWebAddress;
// The maker's notice line of the About box.
extern const char* const kMakerNotice;
// The version of this build, "1.2.3", as the About box's template shows it.
extern const char* const kBuildVersion;
// The Firebird password used when kesto.ini gives none.
extern const char* const kDefaultFirebirdPassword;
