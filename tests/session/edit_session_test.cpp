// The editing session: its history across saves, and what it does with a
// file whose last write into it was cut short.

#include "session/edit_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/faulty_fs.hpp"
#include "support/fixture.hpp"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

// Three maps a, b and c, models 1 to 3.
const test::Bytes kThree = test::ResBuilder()
                               .Filler(8)
                               .Record({.nameBytes = "a", .model = 1})
                               .Record({.nameBytes = "b", .model = 2})
                               .Record({.nameBytes = "c", .model = 3})
                               .CountFromRecords()
                               .bytes();

class Answers : public Confirm {
 public:
  bool yes = true;
  InterruptedChoice choice = InterruptedChoice::kStop;
  int asked = 0;
  bool Ask(const Question&) override {
    ++asked;
    return yes;
  }
  InterruptedChoice Choose(const InterruptedWrite&) override {
    ++asked;
    return choice;
  }
};

struct Open {
  test::TempDir dir;
  fs::path file = dir.Write("Meteor.res", kThree);
  test::FixedClock clock{2024, 5, 1, 12, 0, 0};
  SaveEnvironment env{RealFileSystem(), clock, dir.Folder("program"), dir.path() / "user"};
  EditSession session{LoadDocument(file).value(), env};
  Answers answers;

  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    const MapTable& table = session.document().table;
    for (std::size_t row = 0; row < table.DisplayCount(); ++row) {
      items.push_back(table.DisplayItemAt(row));
    }
    return items;
  }
  EditArea AreaOf(std::size_t row) const {
    return ShowEntry(session.document().table.EntryAtRow(row));
  }
  void Save() {
    clock = test::FixedClock{2024, 5, 1, 12, 0, ++second};
    ASSERT_EQ(session.Save(answers).effect, SaveEffect::kSaved);
    ASSERT_FALSE(session.IsModified());
  }
  int second = 0;
};

using Items = std::vector<std::string>;

// Each case changes the table, saves, then walks the history back and forth
// in the saved file's numbers.
TEST(EditSession, HistoryGoesOnAcrossSavesInTheNewNumbers) {
  struct Case {
    const char* what;
    void (*change)(Open&);
    Items saved;        // the list right after the save
    Items undone;       // after one undo
    Items afterAdding;  // after one undo and then an Add of a map "n"
  };
  const Case cases[] = {
      {"rename",
       [](Open& o) {
         EditArea area = o.AreaOf(1);
         area.name = "B";
         ASSERT_TRUE(o.session.Write(area).ok());
       },
       {"1:a", "2:B", "3:c"},
       {"1:a", "2:b", "3:c"},
       {"1:a", "2:b", "3:c", "4:n"}},
      // The deleted map keeps a record after those of the file, so undoing
      // finds it; the next map added is numbered after it.
      {"delete",
       [](Open& o) { ASSERT_TRUE(o.session.Delete(0)); },
       {"1:b", "2:c"},
       {"3:a", "1:b", "2:c"},
       {"3:a", "1:b", "2:c", "4:n"}},
      // An added map stays a record when its Add is undone after the save.
      {"add",
       [](Open& o) {
         EditArea area = o.AreaOf(0);
         area.name = "d";
         ASSERT_TRUE(o.session.Add(area, 0).ok());
       },
       {"1:a", "2:b", "3:c", "4:d"},
       {"1:a", "2:b", "3:c"},
       {"1:a", "2:b", "3:c", "5:n"}},
      {"move",
       [](Open& o) { ASSERT_EQ(o.session.MoveDown(0), 1u); },
       {"1:b", "2:a", "3:c"},
       {"2:a", "1:b", "3:c"},
       {"2:a", "1:b", "3:c", "4:n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open o;
    c.change(o);
    ASSERT_TRUE(o.session.IsModified());
    o.Save();
    EXPECT_EQ(o.Items(), c.saved);

    ASSERT_TRUE(o.session.Undo());
    EXPECT_EQ(o.Items(), c.undone);
    EXPECT_TRUE(o.session.IsModified());
    ASSERT_TRUE(o.session.Redo());
    EXPECT_EQ(o.Items(), c.saved);
    EXPECT_FALSE(o.session.IsModified());

    // Saved again after the undo: the file holds the table as it was.
    ASSERT_TRUE(o.session.Undo());
    EditArea added = o.AreaOf(0);
    added.name = "n";
    ASSERT_TRUE(o.session.Add(added, std::nullopt).ok());
    EXPECT_EQ(o.Items(), c.afterAdding);
    // The saved state lay among the undone steps: only a save reaches it now.
    ASSERT_TRUE(o.session.Undo());
    EXPECT_TRUE(o.session.IsModified());
    o.Save();
    const auto onDisk = LoadDocument(o.file);
    ASSERT_TRUE(onDisk.ok());
    EXPECT_EQ(onDisk->table.DisplayCount(), c.undone.size());
    ASSERT_TRUE(o.session.Redo());
    EXPECT_EQ(o.Items().back().substr(o.Items().back().find(':')), ":n");
  }
}

TEST(EditSession, ChangedFileIsOverwrittenOnlyWhenTheUserSaysSo) {
  for (const bool yes : {false, true}) {
    Open o;
    ASSERT_TRUE(o.session.Delete(0));
    const test::Bytes other = test::ResBuilder().Filler(9).CountFromRecords().bytes();
    (void)o.dir.Write("Meteor.res", other);
    o.answers.yes = yes;
    const SaveOutcome outcome = o.session.Save(o.answers);
    EXPECT_EQ(o.answers.asked, 1);
    EXPECT_EQ(outcome.effect, yes ? SaveEffect::kSaved : SaveEffect::kDeclined);
    EXPECT_EQ(test::ReadFile(o.file) == other, !yes);
    EXPECT_EQ(o.session.IsModified(), !yes);
  }
}

#ifndef _WIN32
TEST(OpenDocument, InterruptedFileOpensOnlyOnceSettled) {
  struct Case {
    InterruptedChoice choice;
    bool opens;
    bool recordStays;
    bool goodBytes;  // the file holds the backup's bytes again
  };
  const Case cases[] = {
      {InterruptedChoice::kStop, false, true, false},
      {InterruptedChoice::kReadOnly, true, true, false},
      {InterruptedChoice::kAccept, true, false, false},
      {InterruptedChoice::kRestore, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.choice));
    Open o;
    ASSERT_TRUE(test::LeaveInterruptedWrite(o.env, o.file));
    o.answers.choice = c.choice;
    const auto opened = OpenDocument(o.env, o.file, o.answers);
    EXPECT_EQ(o.answers.asked, 1);
    EXPECT_EQ(opened.ok(), c.opens);
    if (!opened) {
      EXPECT_EQ(opened.error().kind, OpenFailure::Kind::kInterrupted);
    } else if (c.goodBytes) {
      EXPECT_EQ(opened->table.DisplayCount(), 3u);
    }
    EXPECT_EQ(FindInterruptedWrite(o.env, o.file).has_value(), c.recordStays);
    EXPECT_EQ(test::ReadFile(o.file) == kThree, c.goodBytes);
  }
}
#endif

}  // namespace
}  // namespace tessaly
