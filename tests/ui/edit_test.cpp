// The edit operations through the window: show, reset, write, add, delete and
// the moves, with their effects on the list, the selection and the edit area.

#include <QApplication>

#include "session/messages.hpp"
#include "table/map_table.hpp"
#include "ui/chinese_look.hpp"
#include "ui_support.hpp"

using namespace tessaly;
using namespace tessaly::ui;
using namespace tessaly::ui::test;

namespace {

// Builds the values of one record, defaulting to those of 测试. The name is stored as GBK bytes. The
// tests expect modeByte 48 to show as modes "110000" and 63 as "111111".
RecordValues Values(const char* utf8Name, std::uint16_t model = 5, std::uint8_t listFlag = 11,
                    std::uint8_t modeByte = 48, std::uint8_t music = 3, std::uint8_t story = 0) {
  RecordValues values;
  values.nameBytes = Gbk(utf8Name);
  values.model = model;
  values.listFlag = listFlag;
  values.modeByte = modeByte;
  values.music = music;
  values.storyOrder = story;
  return values;
}

// Puts Filler(10) ahead of the records, then sets the count from the records added, so the count
// always matches the vector given, including an empty one.
tessaly::test::Bytes ResWith(const std::vector<RecordValues>& recordValues) {
  ResBuilder builder;
  builder.Filler(10);
  for (const RecordValues& values : recordValues) builder.Record(values);
  builder.CountFromRecords();
  return builder.bytes();
}

// Three maps, the third being 测试 (model 5, listed, modes 剧情 and 死斗, music 3, story 0).
tessaly::test::Bytes ThreeMaps() {
  // Maps 1 and 2 differ from map 3 in every field, so showing or writing the wrong row fails a
  // comparison.
  return ResWith(
      {Values("一号", 1, 10, 1, 1, 1), Values("二号", 300, 11, 63, 200, 9), Values("测试")});
}

// Map ids start at 1 and index the table's records at mapId - 1. That order holds even after moves
// change the list. at() throws for an id with no record.
QString Record(const Editor& ed, std::uint32_t mapId) {
  return QString::fromStdString(RecordString(ed.form->document().table.Records().at(mapId - 1)));
}

// Takes the record position from the table, so the expected strings need not hard-code it.
QString Pos(const Editor& ed, std::uint32_t mapId) {
  return QString::number(ed.form->document().table.Records().at(mapId - 1).recordPos);
}

// A snapshot of the edit area, in the same order as the fields of COMPARE_AREA.
struct AreaView {
  QString name, model, music, story;
  bool listed = false;
  // One character per mode box, k = 0 to 5, '1' where checked.
  QString modes;  // "110000"
};

// Text fields 1 to 4 are name, model, music and story; Check7 is the listed flag.
AreaView ViewOf(const Editor& ed) {
  AreaView v{ed.text(1)->text(), ed.text(2)->text(),       ed.text(3)->text(),
             ed.text(4)->text(), ed.check7()->isChecked(), {}};
  for (int k = 0; k < 6; ++k) v.modes += ed.mode(k)->isChecked() ? '1' : '0';
  return v;
}

// The name goes through replaceByInputMethod and the number fields through retype. modes must hold
// at least six characters, because modes[k] is read for k up to 5.
void Fill(Editor& ed, const QString& name, const QString& model, const QString& music,
          const QString& story, bool listed, const QString& modes) {
  Editor::replaceByInputMethod(ed.text(1), name);
  Editor::retype(ed.text(2), model);
  Editor::retype(ed.text(3), music);
  Editor::retype(ed.text(4), story);
  Editor::setChecked(ed.check7(), listed);
  for (int k = 0; k < 6; ++k) Editor::setChecked(ed.mode(k), modes[k] == '1');
}

// Wrapped in do/while so the macro is a single statement. QCOMPARE returns from the calling slot
// on failure, so the macro only works inside a void test function.
#define COMPARE_AREA(ed, n, m, mu, st, li, mo) \
  do {                                         \
    const AreaView v_ = ViewOf(ed);            \
    QCOMPARE(v_.name, QString(n));             \
    QCOMPARE(v_.model, QString(m));            \
    QCOMPARE(v_.music, QString(mu));           \
    QCOMPARE(v_.story, QString(st));           \
    QCOMPARE(v_.listed, li);                   \
    QCOMPARE(v_.modes, QString(mo));           \
  } while (false)

}  // namespace

// Each slot builds its own Editor, so no list, selection or record state carries from one test to
// the next.
class EditTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Without this, closing the last Editor window between tests would end the application.
  void initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    ApplyChineseLook(*qApp);
  }

  // selectRow takes a 0-based row, while diTuId and the items carry the 1-based map id. Row 2
  // shows map 3.
  void showsSelectedEntry() {
    Editor ed(ThreeMaps());
    QCOMPARE(ed.items(), (QStringList{"1:一号", "2:二号", "3:测试"}));
    // Selecting another row refills every field of the area from that map's record.
    ed.selectRow(2);
    QCOMPARE(ed.form->diTuId(), QStringLiteral("3"));
    COMPARE_AREA(ed, "测试", "5", "3", "0", true, "110000");
    ed.selectRow(1);
    QCOMPARE(ed.form->diTuId(), QStringLiteral("2"));
    COMPARE_AREA(ed, "二号", "300", "200", "9", true, "111111");
  }

  // Moving the current row with a key fills the area just as a click does.
  void keyboardSelectionShowsEntry() {
    Editor ed(ThreeMaps());
    ed.list()->setFocus();
    ed.setCurrentRow(0);
    QCOMPARE(ed.form->diTuId(), QStringLiteral("1"));
    QTest::keyClick(ed.list(), Qt::Key_Down);
    QCOMPARE(ed.selectedRow(), 1);
    QCOMPARE(ed.form->diTuId(), QStringLiteral("2"));
    COMPARE_AREA(ed, "二号", "300", "200", "9", true, "111111");
  }

  // The record string below separates fields with "::::::". A name containing colons, even six in
  // a row, must still come back whole in both the item and the name field.
  void nameWithColonShownWhole() {
    Editor ed(ResWith({Values("a:b::::::c:")}));
    QCOMPARE(ed.items(), QStringList{"1:a:b::::::c:"});
    ed.selectRow(0);
    QCOMPARE(ed.text(1)->text(), QStringLiteral("a:b::::::c:"));
    QCOMPARE(ed.form->diTuId(), QStringLiteral("1"));
  }

  // The written record reads: id 3, position, model 12, name, 5, folder SN12, flag 10 (Check7
  // cleared), modes 100000, music 7, story 2.
  void writeWorkedExample() {
    Editor ed(ThreeMaps());
    ed.selectRow(2);
    Fill(ed, "新图", "12", "7", "2", false, "100000");
    ed.click(QStringLiteral("写入"));
    QVERIFY(ed.prompts.messages.empty());
    QCOMPARE(ed.items(), (QStringList{"1:一号", "2:二号", "3:新图"}));
    QCOMPARE(Record(ed, 3),
             "3::::::" + Pos(ed, 3) +
                 "::::::12::::::新图::::::5::::::SN12::::::10::::::100000::::::7::::::2");
    // After a write, the same row stays selected and still shows map 3.
    QCOMPARE(ed.selectedRow(), 2);
    QCOMPARE(ed.form->diTuId(), QStringLiteral("3"));
  }

  // The model as typed: leading zeros stay in the field; the record holds the number.
  void writeModelValues_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("folder");
    // The folder is "SN" plus the model padded to two digits, and the length column is the
    // folder's length plus one. "SN07" gives 5 and "SN65535" gives 8.
    QTest::newRow("007") << "007"
                         << "7"
                         << "5"
                         << "SN07";
    QTest::newRow("0") << "0"
                       << "0"
                       << "5"
                       << "SN00";
    QTest::newRow("10") << "10"
                        << "10"
                        << "5"
                        << "SN10";
    QTest::newRow("65535") << "65535"
                           << "65535"
                           << "8"
                           << "SN65535";
  }

  // The field keeps the typed "007", while the record and folder use the number 7.
  void writeModelValues() {
    QFETCH(QString, typed);
    QFETCH(QString, model);
    QFETCH(QString, length);
    QFETCH(QString, folder);
    Editor ed(ThreeMaps());
    ed.selectRow(2);
    Editor::retype(ed.text(2), typed);
    ed.click(QStringLiteral("写入"));
    QCOMPARE(ed.text(2)->text(), typed);
    QCOMPARE(Record(ed, 3), "3::::::" + Pos(ed, 3) + "::::::" + model + "::::::测试::::::" +
                                length + "::::::" + folder + "::::::11::::::110000::::::3::::::0");
  }

  // An odd stored list flag is rewritten as 10 or 11 by writing the unchanged area.
  void writeRewritesOddFlag() {
    // Flag 7 is neither 10 nor 11. Writing the area with its box left cleared stores 10, and
    // writing it again with the box checked stores 11.
    Editor ed(ResWith({Values("图", 5, 7, 48)}));
    ed.selectRow(0);
    ed.click(QStringLiteral("写入"));
    QCOMPARE(ed.form->document().table.Records()[0].listFlag, 10);
    Editor::setChecked(ed.check7(), true);
    ed.click(QStringLiteral("写入"));
    QCOMPARE(ed.form->document().table.Records()[0].listFlag, 11);
  }

  // Write and Add check the fields in the order name, model, music, story;
  // only the first empty one is named, and nothing changes.
  void validation_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("empty");  // which of the four fields are emptied: "1234"
    QTest::addColumn<QString>("message");
    for (const char* button : {"写入", "添加"}) {
      const QString b = QString::fromUtf8(button);
      // "12" empties name and model, yet only the name's message is expected because the name is
      // checked first. Likewise "34" names music, not story.
      QTest::addRow("%s name and model", button) << b << "12"
                                                 << "地图名不能为空";
      QTest::addRow("%s all", button) << b << "1234"
                                      << "地图名不能为空";
      QTest::addRow("%s model", button) << b << "2"
                                        << "模型不能为空";
      QTest::addRow("%s music and story", button) << b << "34"
                                                  << "音乐不能为空";
      QTest::addRow("%s story", button) << b << "4"
                                        << "剧情排列不能为空";
      QTest::addRow("%s emoji name", button) << b << "emoji"
                                             << "地图名含有GBK无法表示的字符，无法保存";
      // "<long>" is a marker that the test replaces with the name-too-long error text, counted at
      // 255 bytes.
      QTest::addRow("%s 255-byte name", button) << b << "long"
                                                << "<long>";
    }
  }

  void validation() {
    QFETCH(QString, button);
    QFETCH(QString, empty);
    QFETCH(QString, message);
    Editor ed(ThreeMaps());
    ed.selectRow(2);
    const QStringList itemsBefore = ed.items();
    const QString recordBefore = Record(ed, 3);
    // The emoji has no GBK encoding, so the name fails even though it is not empty.
    if (empty == "emoji") {
      Editor::replaceByInputMethod(ed.text(1), QStringLiteral("地图😀"));
    } else if (empty == "long") {
      // 127 two-byte characters and one more byte: 255 GBK bytes.
      Editor::replaceByInputMethod(ed.text(1), QString(127, QChar(u'图')) + "x");
    } else {
      // Each digit in `empty` is a field number, so '1' clears text(1), the name.
      for (const QChar k : empty) ed.text(k.digitValue())->clear();
    }
    ed.click(button);
    // Exactly one message is shown, with no icon, and the checks after it show the list, map 3 and
    // the record count unchanged.
    QCOMPARE(ed.prompts.messages.size(), std::size_t{1});
    QCOMPARE(ed.prompts.messages.front().icon, MessageIcon::kNone);
    if (message == "<long>") {
      message = QString::fromStdString(ErrorText(TableError{
          .kind = TableErrorKind::kNameTooLong, .field = MapField::kName, .count = 255}));
    }
    QCOMPARE(ed.prompts.messages.front().text, message);
    QCOMPARE(ed.items(), itemsBefore);
    QCOMPARE(Record(ed, 3), recordBefore);
    QCOMPARE(ed.form->document().table.RecordCount(), std::size_t{3});
  }

  // With map 5 selected, the new map is appended as id 21 at row 20 with position 0. Its model 5
  // gives folder SN05 and length 5.
  void addWorkedExample() {
    Editor ed(NumberedNames(20));
    ed.selectRow(4);
    const QString selectedRecord = Record(ed, 5);
    Fill(ed, "测试", "5", "3", "0", true, "110000");
    ed.click(QStringLiteral("添加"));
    QVERIFY(ed.prompts.messages.empty());
    QCOMPARE(ed.count(), 21);
    QCOMPARE(ed.items().last(), QStringLiteral("21:测试"));
    QCOMPARE(Record(ed, 21),
             QStringLiteral(
                 "21::::::0::::::5::::::测试::::::5::::::SN05::::::11::::::110000::::::3::::::0"));
    // The new map is selected and shown; the map selected before is as it was.
    QCOMPARE(ed.selectedRow(), 20);
    QCOMPARE(ed.form->diTuId(), QStringLiteral("21"));
    QCOMPARE(Record(ed, 5), selectedRecord);

    // A second click adds the next id; 写入 right after writes the map in view.
    ed.click(QStringLiteral("添加"));
    QCOMPARE(ed.items().last(), QStringLiteral("22:测试"));
    // setText bypasses the input-method path. After the second 添加 the area shows map 22, so 写入
    // renames map 22 and leaves map 5 alone.
    ed.text(1)->setText(QStringLiteral("改"));
    ed.click(QStringLiteral("写入"));
    QCOMPARE(Record(ed, 5), selectedRecord);
    QCOMPARE(ed.items().last(), QStringLiteral("22:改"));
  }

  // Adding needs no selection. On an empty table the new map gets id 1 and becomes row 0.
  void addWithNothingSelected() {
    Editor ed(QStringList{});
    QCOMPARE(ed.count(), 0);
    Fill(ed, "新", "1", "1", "1", false, "000000");
    ed.click(QStringLiteral("添加"));
    QCOMPARE(ed.items(), QStringList{"1:新"});
    QCOMPARE(ed.selectedRow(), 0);
    QVERIFY(Record(ed, 1).startsWith("1::::::0::::::"));
  }

  // Deleting removes the item and clears the selection, but the table keeps all three records.
  // DiTu_ID stays "2" and the area keeps map 2's values.
  void deleteLeavesAreaAndNothingSelected() {
    Editor ed(ThreeMaps());
    ed.selectRow(1);
    const AreaView before = ViewOf(ed);
    ed.click(QStringLiteral("删除"));
    QCOMPARE(ed.items(), (QStringList{"1:一号", "3:测试"}));
    QCOMPARE(ed.selectedRow(), -1);
    QCOMPARE(ed.form->diTuId(), QStringLiteral("2"));
    COMPARE_AREA(ed, before.name, before.model, before.music, before.story, before.listed,
                 before.modes);
    QCOMPARE(ed.form->document().table.RecordCount(), std::size_t{3});
    QVERIFY(ed.prompts.messages.empty());
  }

  // Deleted entries still count: the next id is one above all records.
  void deleteThenAdd() {
    // Deleting row 3 (map 4) and then row 10 of the remaining 19 (map 12) leaves 18 items. The new
    // id is 21, one above the 20 records, not 19.
    Editor ed(NumberedNames(20));
    ed.selectRow(3);
    ed.click(QStringLiteral("删除"));
    ed.selectRow(10);
    ed.click(QStringLiteral("删除"));
    QCOMPARE(ed.count(), 18);
    Fill(ed, "新", "5", "3", "0", true, "110000");
    ed.click(QStringLiteral("添加"));
    QCOMPARE(ed.count(), 19);
    QCOMPARE(ed.items().last(), QStringLiteral("21:新"));
  }

  // Once both are deleted the area still shows 乙, the last map shown, so 添加 copies it. It gets id
  // 3 because two records exist.
  void deleteAllThenAdd() {
    Editor ed(QStringList{"甲", "乙"});
    for (int i = 0; i < 2; ++i) {
      ed.selectRow(0);
      ed.click(QStringLiteral("删除"));
    }
    QCOMPARE(ed.count(), 0);
    ed.click(QStringLiteral("添加"));
    QCOMPARE(ed.items(), QStringList{"3:乙"});
  }

  // A move reloads the moved map from its record, dropping the unwritten name. The selection
  // follows the item: ▲ takes B to row 0, and ▼ twice takes it to row 2.
  void moveUpAndDown() {
    Editor ed(QStringList{"A", "B", "C"});
    ed.selectRow(1);
    Editor::retype(ed.text(1), "unwritten");
    ed.click(QStringLiteral("上移"));
    QCOMPARE(ed.items(), (QStringList{"2:B", "1:A", "3:C"}));
    QCOMPARE(ed.selectedRow(), 0);
    QCOMPARE(ed.form->diTuId(), QStringLiteral("2"));
    QCOMPARE(ed.text(1)->text(), QStringLiteral("B"));  // the unwritten edit is gone
    ed.click(QStringLiteral("下移"));
    QCOMPARE(ed.items(), (QStringList{"1:A", "2:B", "3:C"}));
    QCOMPARE(ed.selectedRow(), 1);
    ed.click(QStringLiteral("下移"));
    QCOMPARE(ed.items(), (QStringList{"1:A", "3:C", "2:B"}));
    QCOMPARE(ed.selectedRow(), 2);
    QCOMPARE(ed.form->diTuId(), QStringLiteral("2"));
  }

  // Moves, deletes and resets that have nothing to act on change nothing.
  void nothingToDo_data() {
    // row -1 means the selection is cleared after first selecting row 0.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");  // -1: nothing selected
    QTest::addColumn<QString>("button");
    QTest::newRow("up at the top") << 3 << 0 << "上移";
    QTest::newRow("down at the bottom") << 3 << 2 << "下移";
    QTest::newRow("up, one item") << 1 << 0 << "上移";
    QTest::newRow("down, one item") << 1 << 0 << "下移";
    QTest::newRow("up, nothing selected") << 3 << -1 << "上移";
    QTest::newRow("down, nothing selected") << 3 << -1 << "下移";
    QTest::newRow("delete, nothing selected") << 3 << -1 << "删除";
    QTest::newRow("write, nothing selected") << 3 << -1 << "写入";
    QTest::newRow("reset, nothing selected") << 3 << -1 << "重置";
  }

  // forceClick is used because 写入 and 重置 are disabled while nothing is selected. Each case must
  // leave items, selection, area, records and messages as they were.
  void nothingToDo() {
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(QString, button);
    Editor ed(NumberedNames(count));
    // A former selection leaves DiTu_ID and the area filled, then typing changes the area.
    ed.selectRow(0);
    if (row < 0) {
      ed.list()->clearSelection();
    } else {
      ed.selectRow(row);
    }
    // Typing makes the area differ from the stored record, so a reset or write that wrongly ran
    // would show up.
    Editor::retype(ed.text(1), "typed");
    const QStringList items = ed.items();
    const AreaView area = ViewOf(ed);
    std::vector<std::string> records;
    // Every record is captured as its string, so a change to a map not in the list is also caught.
    for (const auto& e : ed.form->document().table.Records()) records.push_back(RecordString(e));
    ed.forceClick(button);
    QCOMPARE(ed.items(), items);
    QCOMPARE(ed.selectedRow(), row);
    COMPARE_AREA(ed, area.name, area.model, area.music, area.story, area.listed, area.modes);
    std::vector<std::string> after;
    for (const auto& e : ed.form->document().table.Records()) after.push_back(RecordString(e));
    QVERIFY(after == records);
    QVERIFY(ed.prompts.messages.empty());
  }

  // Reset restores the last written values, not the values loaded. After model 007 and mode 5 are
  // written, it shows "7", mode 5 checked, the name 测试 and Check7 set again.
  void resetShowsLastWrite() {
    Editor ed(ThreeMaps());
    ed.selectRow(2);
    Editor::retype(ed.text(3), "9");
    ed.click(QStringLiteral("重置"));
    COMPARE_AREA(ed, "测试", "5", "3", "0", true, "110000");

    Editor::retype(ed.text(2), "007");
    Editor::setChecked(ed.mode(5), true);
    ed.click(QStringLiteral("写入"));
    Editor::replaceByInputMethod(ed.text(1), "又改");
    Editor::setChecked(ed.check7(), false);
    ed.click(QStringLiteral("重置"));
    COMPARE_AREA(ed, "测试", "7", "3", "0", true, "110001");
  }

  // Two ▲ moves bring map 3 to row 0. Reset and write then act on map 3, whose record stays at
  // index 2 because records keep their id order.
  void resetAndWriteAfterMove() {
    Editor ed(QStringList{"A", "B", "C"});
    ed.selectRow(2);
    ed.click(QStringLiteral("上移"));
    ed.click(QStringLiteral("上移"));
    QCOMPARE(ed.items(), (QStringList{"3:C", "1:A", "2:B"}));
    Editor::retype(ed.text(1), "X");
    ed.click(QStringLiteral("重置"));
    QCOMPARE(ed.text(1)->text(), QStringLiteral("C"));
    Editor::retype(ed.text(1), "D");
    ed.click(QStringLiteral("写入"));
    QCOMPARE(ed.items(), (QStringList{"3:D", "1:A", "2:B"}));
    QCOMPARE(ed.form->document().table.Records()[2].name, std::string("D"));
  }
};

// QTEST_MAIN creates the QApplication and runs every private slot in turn. The included moc file
// supplies the Q_OBJECT code.
QTEST_MAIN(EditTest)
#include "edit_test.moc"
