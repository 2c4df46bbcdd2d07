// The workbook writer when memory runs out: every allocation inside one call
// is made to fail in turn (failing_allocations.h). After a failed call the
// writer answers that failure to every later call, SaveAs included, and
// leaves no file; a call whose allocations all succeed ends in a workbook
// that reads back as the one written without failures. The pieces that the
// writer builds on either complete or stay as they were.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/spreadsheet/deflate_chunks.h"
#include "platform/spreadsheet/row_records.h"
#include "platform/spreadsheet/shared_strings.h"
#include "platform/spreadsheet/sheet_writer.h"
#include "tests/spreadsheet/failing_allocations.h"
#include "tests/spreadsheet/server_session.h"
#include "tests/spreadsheet/workbook_reader.h"
#include "tests/spreadsheet/writer_calls.h"

using namespace spreadsheet;
using namespace spreadsheet_testing;

namespace {

// A report as the export run writes it: a header in a font of its own,
// widths, then enough rows for several batches of row records and more
// than one block of texts.
std::vector<Call> Report() {
  std::vector<Call> calls;
  const char16_t* titles[] = {u"Дата", u"Поставщик", u"Сумма", u"Кол-во", u"Документ", u"Примечание"};
  for (uint32_t c = 0; c < 6; ++c) calls.push_back(TextCall(0, c, titles[c]));
  calls.push_back(FontCall(Rect(0, 0, 0, 5), FontProperty::Name, 0, "Calibri"));
  calls.push_back(FontCall(Rect(0, 0, 0, 5), FontProperty::Bold, 1));
  calls.push_back(FontCall(Rect(0, 0, 0, 5), FontProperty::Color, 0xC80000));
  calls.push_back(WidthCall(0, 0, 13));
  calls.push_back(WidthCall(1, 5, 22));
  const std::u16string note(380, u'ж');
  for (uint32_t r = 1; r <= 3200; ++r) {
    std::u16string n = Utf16(std::to_string(r));
    calls.push_back(TextCall(r, 0, Utf16(std::to_string(10 + r % 18) + ".03.2024")));
    calls.push_back(TextCall(r, 1, u"ООО «Поставщик " + Utf16(std::to_string(r % 40)) + u"»"));
    calls.push_back(TextCall(r, 2, n + u".25"));
    calls.push_back(TextCall(r, 3, n));
    calls.push_back(TextCall(r, 4, u"000" + n));
    calls.push_back(TextCall(r, 5, note + n));  // one text of its own per row
  }
  calls.push_back(FontCall(Rect(3200, 0, 3200, 1), FontProperty::Italic, 1));
  calls.push_back(WidthCall(2, 2, 8));
  return calls;
}

// Call `step` of the report; the step after the last call is SaveAs.
HRESULT Step(CSheetWriter* writer, const std::vector<Call>& calls, size_t step, const std::string& path) {
  return step < calls.size() ? MakeCall(writer, calls[step]) : writer->SaveAs(path);
}

TEST(WriterMemoryTest, AFailedAllocationFailsEveryLaterCallAndNothingIsSaved) {
  REQUIRE_WORKBOOK_READER();
  const std::vector<Call> calls = Report();
  CScratchFolder folder;

  // The workbook as written without failures, and how many allocations
  // each call makes.
  std::string cleanPath = folder.File("clean.xlsx");
  const size_t steps = calls.size() + 1;
  std::vector<long> allocations(steps);
  {
    CSheetWriter writer;
    ASSERT_EQ(S_OK, writer.Create());
    for (size_t i = 0; i < steps; ++i) {
      FailNthAllocation(0);
      ASSERT_EQ(S_OK, Step(&writer, calls, i, cleanPath)) << i;
      allocations[i] = AllocationsSinceArmed();
    }
  }
  WorkbookContent clean;
  std::string error;
  ASSERT_TRUE(ReadWorkbook(cleanPath, &clean, &error)) << error;
  ASSERT_EQ(6u * 3201, clean.cells.size());
  ASSERT_EQ(0, std::remove(cleanPath.c_str()));

  // The calls that fail in turn: the header's, the ones that allocate most
  // (rows handed to the workers, a new block of texts), and the last ones.
  std::vector<size_t> targets = {0, 6, 9, 17};
  std::vector<size_t> byAllocations(steps);
  for (size_t i = 0; i < steps; ++i) byAllocations[i] = i;
  std::partial_sort(byAllocations.begin(), byAllocations.begin() + 6, byAllocations.end(),
                    [&](size_t a, size_t b) { return allocations[a] > allocations[b]; });
  targets.insert(targets.end(), byAllocations.begin(), byAllocations.begin() + 6);
  for (size_t i = steps - 3; i < steps; ++i) targets.push_back(i);

  const std::string path = folder.File("Закупки.xlsx");
  int saved = 0;
  for (size_t target : targets) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE("call " + std::to_string(target) + ", allocation " + std::to_string(n));
      CSheetWriter writer;
      ASSERT_EQ(S_OK, writer.Create());
      for (size_t i = 0; i < target; ++i) ASSERT_EQ(S_OK, Step(&writer, calls, i, path)) << i;
      FailNthAllocation(n);
      HRESULT hr = Step(&writer, calls, target, path);
      bool failed = AllocationFailed();
      FailNthAllocation(0);
      if (failed && FAILED(hr)) {
        EXPECT_EQ(E_OUTOFMEMORY, hr);
        // Every later call answers the failure; nothing is written.
        for (size_t i = target + 1; i < steps; ++i) {
          HRESULT later = Step(&writer, calls, i, path);
          if (later != E_OUTOFMEMORY) {
            ADD_FAILURE() << "step " << i << " after the failure: " << std::hex << later;
            break;
          }
        }
        EXPECT_EQ(E_OUTOFMEMORY, writer.SaveAs(path));
        EXPECT_EQ(E_OUTOFMEMORY, writer.SetColumnWidth(0, 0, 5));
        EXPECT_TRUE(folder.Entries().empty());
        if (::testing::Test::HasFailure()) return;
        continue;
      }
      // The call took the failure in its stride, or made fewer
      // allocations: the workbook is whole.
      ASSERT_EQ(S_OK, hr);
      for (size_t i = target + 1; i < steps; ++i) ASSERT_EQ(S_OK, Step(&writer, calls, i, path)) << i;
      WorkbookContent content;
      ASSERT_TRUE(ReadWorkbook(path, &content, &error)) << error;
      EXPECT_EQ(clean.cells, content.cells);
      EXPECT_EQ(clean.widths, content.widths);
      ASSERT_EQ(0, std::remove(path.c_str()));
      ++saved;
      if (!failed) break;
    }
  }
  EXPECT_GE(saved, static_cast<int>(targets.size()));
}

// A text that could not be added leaves the table as it was: added again,
// it gets the index it would have had, and the part lists every text once.
TEST(WriterMemoryTest, ATextThatCouldNotBeAddedLeavesTheTableAsItWas) {
  // The positions' room full and the block nearly so: the next new text
  // needs both to grow.
  std::vector<std::string> texts;
  for (int i = 0; i < 4095; ++i) texts.push_back("Поставщик " + std::to_string(i));
  texts.push_back(std::string(1000000, 'x'));
  const std::string next(4000, 'y');
  for (long n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    CSharedStrings strings;
    for (const std::string& t : texts) strings.Add(t.data(), t.size());
    FailNthAllocation(n);
    bool threw = false;
    try {
      strings.Add(next.data(), next.size());
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    FailNthAllocation(0);
    EXPECT_EQ(4096u, strings.Add(next.data(), next.size()));
    EXPECT_EQ(4096u, strings.Add("after", 5) - 1);
    ASSERT_EQ(4098u, strings.Unique());
    size_t parts = 0, nexts = 0;
    std::string xml;
    for (size_t b = 0; b < strings.Blocks(); ++b) CSharedStrings::AppendBlockXml(strings.BlockAt(b), &xml);
    for (size_t at = xml.find("<si>"); at != std::string::npos; at = xml.find("<si>", at + 1)) ++parts;
    for (size_t at = xml.find("<t>" + next + "<"); at != std::string::npos; at = xml.find("<t>" + next + "<", at + 1))
      ++nexts;
    EXPECT_EQ(4098u, parts);
    EXPECT_EQ(1u, nexts);
    if (!threw) break;
  }
}

// A chunk that could not be queued is not waited for.
TEST(WriterMemoryTest, AChunkThatCouldNotBeQueuedIsNotPending) {
  // Past 31 chunks both of the workers' queues need a new block at once.
  for (size_t before : {size_t(0), size_t(1), size_t(31), size_t(32)}) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE(std::to_string(before) + " chunks before, allocation " + std::to_string(n));
      CDeflateWorkers workers;
      for (size_t i = 0; i < before; ++i)
        workers.Submit([](std::string* raw) { *raw += "<row/>"; }, ChunkEnd::ByteBoundary, 0);
      FailNthAllocation(n);
      bool threw = false;
      try {
        workers.Submit([](std::string* raw) { *raw += "<row/>"; }, ChunkEnd::StreamEnd, 1);
      } catch (const std::exception&) {
        threw = true;
      }
      bool failed = AllocationFailed();
      FailNthAllocation(0);
      ASSERT_EQ(before + (threw ? 0 : 1), workers.Pending());
      DeflatedChunk chunk;
      size_t taken = 0;
      while (workers.TakeOldest(&chunk, true)) {
        EXPECT_FALSE(chunk.failed);
        ++taken;
      }
      EXPECT_EQ(before + (threw ? 0 : 1), taken);
      if (!failed) break;
    }
  }
}

// A row record either is whole in the batch or not there at all; a batch
// cut short anywhere is refused, never read past its end.
TEST(WriterMemoryTest, RowRecordsAreWholeOrAbsent) {
  std::string batch;
  {
    CRowRecordEncoder first(&batch, 4, 2);
    first.Text(0, 0, 7);
    first.Number(3, 2, 30.51);
    first.Finish();
  }
  const size_t firstRecord = batch.size();
  for (long n = 1;; ++n) {
    std::string copy = batch;
    FailNthAllocation(n);
    bool threw = false;
    try {
      CRowRecordEncoder second(&copy, 5, 3);
      second.Date(0, 1, 45366);
      second.Blank(1, 3);
      second.Text(16383, 0, 8);
      second.Finish();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    FailNthAllocation(0);
    if (threw) {
      EXPECT_TRUE(copy == batch);
      continue;
    }
    batch = copy;
    break;
  }
  std::string xml;
  ASSERT_TRUE(AppendRowsXml(batch, &xml));
  EXPECT_EQ("<row r=\"5\"><c r=\"A5\" t=\"s\"><v>7</v></c><c r=\"D5\" s=\"2\"><v>30.51</v></c></row>"
            "<row r=\"6\"><c r=\"A6\" s=\"1\"><v>45366</v></c><c r=\"B6\" s=\"3\"/>"
            "<c r=\"XFD6\" t=\"s\"><v>8</v></c></row>",
            xml);
  for (size_t cut = 0; cut < batch.size(); ++cut) {
    std::string part = batch.substr(0, cut);
    std::string out;
    EXPECT_EQ(cut == 0 || cut == firstRecord, AppendRowsXml(part, &out)) << cut;
  }
}

}  // namespace
