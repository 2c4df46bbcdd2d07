// Message boxes on a display as a Windows message box looks: buttons of
// their normal size, the text broken at blanks and a long path at its
// separators, never inside a name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/afxwin.h"
#include "tests/ui/gui_fixture.h"

namespace {

// Every break of `lines` is at a blank or a line end of `text` (dropped
// there) or right after a "/"; false, with the line, otherwise.
bool BrokenAtSeparators(const std::string& text, const std::vector<std::string>& lines, std::string* bad) {
  size_t at = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (text.compare(at, line.size(), line) != 0) {
      *bad = "not the text: " + line;
      return false;
    }
    at += line.size();
    if (i + 1 == lines.size()) break;
    if (at < text.size() && (text[at] == ' ' || text[at] == '\n')) {
      ++at;
    } else if (line.empty() || line.back() != '/') {
      *bad = line;
      return false;
    }
  }
  return at == text.size();
}

TEST_F(GuiTest, MessageBoxesHaveNormalButtonsAndBreakPathsAtSeparators) {
  const std::string path =
      "/home/бухгалтер/Документы/Отчёты для загрузки в 1С за первый квартал/"
      "Выгрузка_из_магазина_на_Садовой_улице_дом_семнадцать/Закупки.xlsx";
  struct Case {
    const char* name;
    std::string text;
    UINT type;
    std::vector<std::string> buttons;
  };
  const Case cases[] = {
      {"message 10", "Не удалось сохранить файл Excel: " + path + " (Отказано в доступе, 0x80070005)", MB_OK, {"OK"}},
      {"a path alone", path + path, MB_OK, {"OK"}},
      {"question", path + " уже существует.\nВы хотите заменить его?", MB_YESNO | MB_ICONWARNING, {"Да", "Нет"}},
  };
  for (const Case& c : cases) {
    ShownToolkitDialog seen;
    desktop->QueueToolkitScript([&](const ShownToolkitDialog& shown) {
      seen = shown;
      ShownImage image;
      if (&c == &cases[0] && desktop->CaptureTopLevel(shown.title, &image)) {
        EXPECT_TRUE(desktop->SavePng(image, ScreenshotDir() + "/message-box.png"));
      }
      ASSERT_TRUE(desktop->PressKey(DisplayDriver::Key::Enter));
    });
    int answer = AfxMessageBox(c.text.c_str(), c.type);
    EXPECT_EQ(answer, c.type == MB_OK ? IDOK : IDYES) << c.name << ": Enter takes the first button";
    EXPECT_EQ(seen.kind, "message") << c.name;
    EXPECT_EQ(seen.message, c.text) << c.name;
    EXPECT_EQ(seen.buttons, c.buttons) << c.name;
    for (int width : seen.buttonWidths) EXPECT_LT(width, seen.width / 3) << c.name << ": a button of its normal size";
    EXPECT_GT(seen.lines.size(), 1u) << c.name;
    std::string bad;
    EXPECT_TRUE(BrokenAtSeparators(c.text, seen.lines, &bad)) << c.name << ": broken inside a name after «" << bad << "»";
  }
}

}  // namespace
