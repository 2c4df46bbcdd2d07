// CHyperlinkStatic on the model: drawing, the clickable area, the cursor
// sequence, a click with and without a target.
#include "app/hyperlink_static.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/scripted_desktop.h"

#include <gtest/gtest.h>

namespace {

// Exercises a CHyperlinkStatic inside a dialog created from a template registered at run time,
// while a ScriptedDesktop records the cursors set, documents opened and messages shown. The tests
// paint the label or deliver mouse events straight to its window, then compare the desktop's
// records and the dialog's command counter with what is expected. Order matters: the label makes
// its font at the first paint, and until then no point counts as being on the text.
const UINT kTemplate = 900;
const int kLinkId = 1006;
const char kText[] = "link text";  // 9 characters: 54 by 13 pixels in the model's metrics

class LinkDialog : public CDialogEx {
 public:
  LinkDialog() : CDialogEx(kTemplate) {}
  CHyperlinkStatic m_link;
  int commands = 0;

 protected:
  // Attaches m_link to the template's control, which is why the fixture can take the label's
  // window handle from m_link once the dialog exists.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kLinkId, m_link); }
  void OnLinkCommand() { ++commands; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LinkDialog, CDialogEx)
  ON_COMMAND(kLinkId, &LinkDialog::OnLinkCommand)
END_MESSAGE_MAP()

class HyperlinkTest : public ::testing::Test {
 protected:
  // The template must be registered before Create, which finds it by its number. The item is 108
  // units wide, far more than the 54 pixels of text, so the tests have room to hit the control
  // beside the text.
  void SetUp() override {
    DialogTemplate t;
    t.style = DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.exStyle = 0;
    t.x = t.y = 0;
    t.cx = 200;
    t.cy = 50;
    t.caption = "test";
    t.fontFace = "MS Shell Dlg";
    t.pointSize = 8;
    t.items = {{kLinkId, ControlClass::Static, kText, 10, 10, 108, 8, SS_LEFT}};
    RegisterDialogTemplate(kTemplate, t);
    ASSERT_TRUE(dialog.Create(kTemplate));
    link = dialog.m_link.m_hWnd;
    ASSERT_TRUE(link);
  }
  // Also runs after the test that destroys the dialog itself, so a second DestroyWindow with a
  // null m_hWnd has to be harmless.
  void TearDown() override { dialog.DestroyWindow(); }

  // Declared before the dialog, so it is constructed first and outlives it.
  ScriptedDesktop desktop;
  LinkDialog dialog;
  HWND link = nullptr;
  HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
};

TEST_F(HyperlinkTest, DrawsTheTemplateTextBlueInAnUnderlinedDialogFont) {
  // The template asks for SS_LEFT only, so this bit was added while the dialog was created.
  // Without it the mouse would go to the dialog, as PlainStaticsLetTheMouseThroughToTheDialog
  // shows.
  EXPECT_TRUE(link->style & SS_NOTIFY);
  SetWindowTextA(link, "changed later");
  auto drawn = desktop.Paint(link);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, kText) << "the text subclassed, not the window's later text";
  EXPECT_EQ(drawn[0].x, 0);
  EXPECT_EQ(drawn[0].y, 0);
  EXPECT_EQ(drawn[0].color, RGB(0, 0, 255));
  EXPECT_EQ(drawn[0].bkMode, TRANSPARENT);
  EXPECT_TRUE(drawn[0].font.lfUnderline);
  EXPECT_STREQ(drawn[0].font.lfFaceName, "MS Shell Dlg");
  EXPECT_EQ(drawn[0].font.lfHeight, dialog.m_hWnd->font->logFont.lfHeight);
  EXPECT_FALSE(dialog.m_hWnd->font->logFont.lfUnderline) << "the dialog's font is copied, not changed";
}

TEST_F(HyperlinkTest, CursorSequence) {
  desktop.Paint(link);  // the font is made at the first paint
  DeliverMouseMove(link, 5, 5);
  EXPECT_TRUE(desktop.cursors.empty()) << "the first move only starts tracking";
  DeliverMouseMove(link, 6, 5);
  ASSERT_EQ(desktop.cursors.size(), 1u);
  EXPECT_EQ(desktop.cursors.back(), hand);
  // The text covers x 0 to 53 and y 0 to 12, so 54 is the first column outside it.
  DeliverMouseMove(link, 54, 5);  // right of the text, inside the control
  EXPECT_EQ(desktop.cursors.back(), arrow);
  DeliverMouseMove(link, 53, 12);  // the text's last pixel
  EXPECT_EQ(desktop.cursors.back(), hand);
  DeliverMouseMove(link, 20, 13);  // below the text
  EXPECT_EQ(desktop.cursors.back(), arrow);
  DeliverMouseMove(link, 20, 6);
  EXPECT_EQ(desktop.cursors.back(), hand);
  DeliverMouseLeave(link);
  // Five moves after the first set a cursor each, and leaving adds the sixth.
  ASSERT_EQ(desktop.cursors.size(), 6u);
  EXPECT_EQ(desktop.cursors.back(), arrow);
  DeliverMouseMove(link, 6, 5);
  EXPECT_EQ(desktop.cursors.size(), 6u) << "after leaving, the next move starts tracking again";
}

TEST_F(HyperlinkTest, MovingOntoAnotherWindowEndsTheStay) {
  desktop.Paint(link);
  DeliverMouseMove(link, 5, 5);
  DeliverMouseMove(link, 6, 5);
  // No leave is delivered by hand here; moving over the dialog alone must bring the arrow back.
  DeliverMouseMove(dialog.m_hWnd, 0, 0);
  EXPECT_EQ(desktop.cursors.back(), arrow);
}

TEST_F(HyperlinkTest, ClickOnTheTextWithoutTargetSendsTheParentACommand) {
  DeliverLButtonDown(link, 53, 12);  // measured at the click, before any paint? no font yet
  EXPECT_EQ(dialog.commands, 0) << "without a font made the label is never measured";
  desktop.Paint(link);
  DeliverLButtonDown(link, 54, 5);  // right of the text
  EXPECT_EQ(dialog.commands, 0);
  // The same point as the first click, so only the paint in between explains the different result.
  DeliverLButtonDown(link, 53, 12);
  EXPECT_EQ(dialog.commands, 1);
  EXPECT_TRUE(desktop.openedDocuments.empty());
}

TEST_F(HyperlinkTest, ClickOnTheTextOpensTheTarget) {
  dialog.m_link.m_strURL = "https://shop.example/x?a=1&b=2";
  desktop.Paint(link);
  // Inside the control but right of the text, so nothing opens.
  DeliverLButtonDown(link, 100, 5);
  EXPECT_TRUE(desktop.openedDocuments.empty());
  DeliverLButtonDown(link, 0, 0);
  ASSERT_EQ(desktop.openedDocuments.size(), 1u);
  EXPECT_EQ(desktop.openedDocuments[0], "https://shop.example/x?a=1&b=2");
  EXPECT_EQ(dialog.commands, 0);
  desktop.openSucceeds = false;  // a target that cannot be opened: nothing is reported
  DeliverLButtonDown(link, 0, 0);
  EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(HyperlinkTest, ParentWithoutAFontLeavesTheLabelInert) {
  // Takes the dialog's font away before the first paint, leaving the label nothing to copy.
  SendMessageA(dialog.m_hWnd, WM_SETFONT, 0, FALSE);
  auto drawn = desktop.Paint(link);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_STREQ(drawn[0].font.lfFaceName, "System") << "the context's own font";
  EXPECT_FALSE(drawn[0].font.lfUnderline);
  DeliverMouseMove(link, 5, 5);
  DeliverMouseMove(link, 6, 5);
  // The point lies on the text, yet an unmeasured label gives the arrow.
  EXPECT_EQ(desktop.cursors.back(), arrow);
  DeliverLButtonDown(link, 1, 1);
  EXPECT_EQ(dialog.commands, 0);
}

TEST_F(HyperlinkTest, PlainStaticsLetTheMouseThroughToTheDialog) {
  // A static without SS_NOTIFY: the dialog gets the message instead.
  DialogTemplate t = *FindDialogTemplate(kTemplate);
  // The link item stays in the copy, because DoDataExchange needs a control with kLinkId.
  t.items.push_back({2000, ControlClass::Static, "plain", 10, 30, 50, 8, SS_LEFT});
  RegisterDialogTemplate(kTemplate + 1, t);
  LinkDialog other;
  ASSERT_TRUE(other.Create(kTemplate + 1));
  DeliverMouseMove(GetDlgItem(other.m_hWnd, 2000), 3, 4);
  EXPECT_EQ(GetHoverWindow(), other.m_hWnd);
  other.DestroyWindow();
}

TEST_F(HyperlinkTest, DestroyingTheDialogDeletesTheLinkFont) {
  auto drawn = desktop.Paint(link);
  ASSERT_EQ(drawn.size(), 1u);
  // Kept so the handle can still be queried after the window is gone.
  HFONT linkFont = drawn[0].fontHandle;
  LOGFONTA lf;
  ASSERT_GT(GetObjectA(linkFont, sizeof lf, &lf), 0) << "the link font exists while the label does";
  dialog.DestroyWindow();
  EXPECT_EQ(GetObjectA(linkFont, sizeof lf, &lf), 0) << "WM_DESTROY deleted it";
  EXPECT_EQ(dialog.m_link.m_hWnd, nullptr);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

}  // namespace
