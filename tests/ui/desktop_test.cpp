// The desktop side of the main window: File > Open Recent with the desktop's recently-used
// list, and files dropped onto the window.
#include <qcustomplot.h>

#include <QAccessible>
#include <QDateTime>
#include <QDialog>
#include <QDomDocument>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTableWidget>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/single_instance.hpp"
#include "tests/ui/window_fixture.hpp"
#include "ui/field_map_window.hpp"
#include "ui/import_pattern_dialog.hpp"
#include "ui/recent_files.hpp"
#include "ui/site_window.hpp"

namespace tolvane::testing {
namespace {

// A file that can't be opened reads as empty bytes, the same as an empty file, so checks on the
// contents fail at the comparison rather than here.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Works on plain values first and then on the settings store. The list holds at most eight entries
// with unique paths, newest at the front.
TEST(RecentList, NewestFirstWithoutRepeatsAndAtMostEight) {
  std::vector<RecentEntry> list;
  for (int i = 1; i <= 9; ++i) {
    // The call hands back the updated list, so the result has to be assigned. Nine different paths
    // go in, and the ninth pushes /m/1.TOL out, leaving 9 down to 2.
    list = WithRecent(list, {QStringLiteral("/m/%1.TOL").arg(i), RecentKind::kModel});
  }
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list.front().path, "/m/9.TOL");
  EXPECT_EQ(list.back().path, "/m/2.TOL");  // the oldest went

  // Opened again: it moves to the top, once, with its new kind.
  list = WithRecent(list, {QStringLiteral("/m/5.TOL"), RecentKind::kSite});
  // Still eight: the path was already listed, so moving it to the front must not push another
  // entry off the end.
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list.front(), (RecentEntry{"/m/5.TOL", RecentKind::kSite}));
  EXPECT_EQ(std::count_if(list.begin(), list.end(),
                          [](const RecentEntry& e) { return e.path == "/m/5.TOL"; }),
            1);

  // Stored and read back in order; an entry of an unknown kind is skipped.
  QSettings settings = UserSettings();
  // The list is now 5, 9, 8, 7, 6, 4, 3, 2. Stored entries are numbered from 1, so RecentFiles/2
  // is the 9, which is index 1 in the vector. Spoiling its kind should read back 5, 8, 7, 6, 4, 3,
  // 2, with the entries after the bad one still found.
  WriteRecentFiles(settings, list);
  settings.setValue(QStringLiteral("RecentFiles/2/kind"), QStringLiteral("picture"));
  std::vector<RecentEntry> expected = list;
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(ReadRecentFiles(settings), expected);
  // This test has no fixture to reset the settings, so it empties the stored list itself.
  WriteRecentFiles(settings, {});
}

// Gives each test a list path of its own and two fixed times. Members are initialised in the order
// declared, so dir_ must stay above list_, and first_ above later_.
class RecentlyUsedListTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  // The share directory does not exist yet. The first test relies on the list being written all
  // the same, while the second creates the directory because it writes the file by hand.
  QString list_ = dir_.path() + "/share/recently-used.xbel";
  // Given in UTC so that the timestamps expected in the XML do not depend on the time zone of the
  // machine.
  QDateTime first_ = QDateTime(QDate(2027, 1, 4), QTime(10, 0), Qt::UTC);
  QDateTime later_ = first_.addSecs(3600);
};

TEST_F(RecentlyUsedListTest, AFileIsAddedWithItsTypeAndProgramThenVisitedAgain) {
  ASSERT_TRUE(AddToRecentlyUsedList(list_, "/data/mast 12.TOL", kModelMimeType, first_));
  // The same path an hour later must update the one bookmark: added stays at 10:00, modified and
  // visited move to 11:00, and the count goes from 1 to 2.
  ASSERT_TRUE(AddToRecentlyUsedList(list_, "/data/mast 12.TOL", kModelMimeType, later_));
  QDomDocument doc;
  // Namespace processing is off, so prefixes stay part of the tag names and the lookups below can
  // ask for mime:mime-type and bookmark:application as written.
  ASSERT_TRUE(doc.setContent(ReadBytes(list_), false));
  const QDomElement root = doc.documentElement();
  EXPECT_EQ(root.tagName(), "xbel");
  const QDomNodeList bookmarks = root.elementsByTagName("bookmark");
  ASSERT_EQ(bookmarks.size(), 1);
  const QDomElement b = bookmarks.at(0).toElement();
  // The href is a percent-encoded URL, hence the space in the file name as %20.
  EXPECT_EQ(b.attribute("href"), "file:///data/mast%2012.TOL");
  EXPECT_EQ(b.attribute("added"), "2027-01-04T10:00:00.000Z");
  EXPECT_EQ(b.attribute("modified"), "2027-01-04T11:00:00.000Z");
  EXPECT_EQ(b.attribute("visited"), "2027-01-04T11:00:00.000Z");
  EXPECT_EQ(b.elementsByTagName("mime:mime-type").at(0).toElement().attribute("type"),
            "application/x-tolvane-model");
  const QDomNodeList apps = b.elementsByTagName("bookmark:application");
  ASSERT_EQ(apps.size(), 1);
  const QDomElement app = apps.at(0).toElement();
  EXPECT_EQ(app.attribute("name"), "Tolvane");
  EXPECT_EQ(app.attribute("exec"), "tolvane-start %u");
  EXPECT_EQ(app.attribute("count"), "2");
}

TEST_F(RecentlyUsedListTest, OtherProgramsEntriesStayAndAMalformedListIsLeftAlone) {
  // QFile does not create parent directories, so the open below would fail without this.
  QDir().mkpath(dir_.path() + "/share");
  const QByteArray others =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/"
      "desktop-bookmarks\" xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "<bookmark href=\"file:///home/u/notes.txt\" added=\"2026-01-01T00:00:00Z\">\n"
      "<info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/>\n"
      "<bookmark:applications><bookmark:application name=\"Editor\" exec=\"editor %u\" "
      "count=\"3\"/></bookmark:applications></metadata></info></bookmark>\n"
      "</xbel>\n";
  {
    // The inner scope closes the file, and so flushes it, before the list is read and rewritten.
    QFile f(list_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(others);
  }
  ASSERT_TRUE(AddToRecentlyUsedList(list_, "/data/tower.toml", kSiteMimeType, first_));
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(ReadBytes(list_), false));
  const QDomNodeList bookmarks = doc.documentElement().elementsByTagName("bookmark");
  // The entry already there keeps its place and the new one is appended, which is why index 0 is
  // the note and index 1 the tower file. The attributes of the other program's entry must come
  // through the rewrite unchanged.
  ASSERT_EQ(bookmarks.size(), 2);
  const QDomElement notes = bookmarks.at(0).toElement();
  EXPECT_EQ(notes.attribute("href"), "file:///home/u/notes.txt");
  EXPECT_EQ(notes.attribute("added"), "2026-01-01T00:00:00Z");
  EXPECT_EQ(notes.elementsByTagName("bookmark:application").at(0).toElement().attribute("count"),
            "3");
  EXPECT_EQ(bookmarks.at(1).toElement().attribute("href"), "file:///data/tower.toml");

  // Two different ways to be unusable: the first is cut off and does not parse, the second is
  // well-formed XML whose root is not xbel. A parse check alone would let the second one through.
  for (const QByteArray& bad :
       {QByteArray("<xbel><bookmark href=\"x\">"), QByteArray("<?xml version=\"1.0\"?><other/>")}) {
    {
      QFile f(list_);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(bad);
    }
    EXPECT_FALSE(AddToRecentlyUsedList(list_, "/data/tower.toml", kSiteMimeType, first_));
    // Compared byte by byte, so even a rewrite with the same meaning would count as touching the
    // file.
    EXPECT_EQ(ReadBytes(list_), bad);
  }
}

// Helpers for reading and working the Open Recent menu through the object names of its actions, as
// well as for opening models the way a user does.
class DesktopWindowTest : public FreshSettingsWindowTest {
 protected:
  QMenu& RecentMenu() const { return *NamedChild<QMenu>(*window, "mOpenRecent"); }
  // The menu's file commands, Clear Recent left out.
  QStringList RecentTexts() const {
    QStringList texts;
    for (QAction* a : RecentMenu().actions()) {
      if (!a->isSeparator() && a->objectName() != "mClearRecent") texts << a->text();
    }
    return texts;
  }
  // Items are numbered from 1, matching the digit shown in the menu, so RecentItem(1) is the
  // newest file. Positions shift after each open.
  QAction* RecentItem(int i) const {
    return NamedChild<QAction>(RecentMenu(), ("mRecent" + std::to_string(i)).c_str());
  }
  void OpenModelByMenu(const std::string& name) {
    // The answer has to be queued before the command runs, because the command asks for its file
    // while it is being triggered.
    prompts.fileAnswers.push_back(QString::fromStdString(PathOf(name)));
    Ui(*window).mOpen->trigger();
    Settle();
  }
  QString Distance() const { return Ui(*window).Text1->text(); }
  QString XbelPath() const { return RecentlyUsedListPath(); }
};

// Follows one menu through its states: empty, filled by opening, reordered by reopening, shortened
// by a missing file, added to by saving, and cleared. Each step starts from the list the step
// before left behind.
TEST_F(DesktopWindowTest, OpenRecentReopensModelsAndForgetsMissingOnes) {
  Model a, b;
  a.distance = "200";
  b.distance = "300";
  WriteFile("a.TOL", ModelText(a));
  WriteFile("b.TOL", ModelText(b));
  StartDrawn();
  // Removes whatever the desktop's list held, so the entries found in it later can only come from
  // the two opens below.
  QFile::remove(XbelPath());
  EXPECT_EQ(RecentTexts(), QStringList());
  EXPECT_FALSE(NamedChild<QAction>(RecentMenu(), "mClearRecent")->isEnabled());

  OpenModelByMenu("a.TOL");
  OpenModelByMenu("b.TOL");
  EXPECT_EQ(RecentTexts(), QStringList({"&1 b.TOL", "&2 a.TOL"}));
  // Each also went to the desktop's list.
  const QByteArray xbel = ReadBytes(XbelPath());
  // Searches for the encoded form of the URL, since that is how the list stores a path.
  EXPECT_TRUE(
      xbel.contains(QUrl::fromLocalFile(QString::fromStdString(PathOf("a.TOL"))).toEncoded()));
  EXPECT_TRUE(xbel.contains("application/x-tolvane-model"));

  // Chosen again: opened as File > Open does, without a dialog, and first in the list.
  prompts.Clear();
  // Item 2 is a.TOL here. Opening it swaps the two, so item 2 further down is b.TOL. The prompts
  // were cleared first so that the check for no calls covers this reopening alone.
  RecentItem(2)->trigger();
  Settle();
  EXPECT_EQ(Distance(), "200");
  EXPECT_TRUE(prompts.calls.empty());
  EXPECT_EQ(Ui(*window).Graph->lastAction(), GraphAction::Draw);
  EXPECT_EQ(RecentTexts(), QStringList({"&1 a.TOL", "&2 b.TOL"}));
  EXPECT_EQ(window->ModelName(), "a.TOL");

  // A file gone since: said so, and dropped from the list; the fields stay.
  QFile::remove(QString::fromStdString(PathOf("b.TOL")));
  RecentItem(2)->trigger();
  Settle();
  const auto messages = prompts.Messages();
  // Must stop the test on failure, as the next line indexes the first message.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QString::fromStdString(PathOf("b.TOL")) +
                                  " cannot be found. It has been removed from the list of recent "
                                  "files.");
  // 200 is the distance from a.TOL: a failed reopen must not disturb the model already loaded.
  EXPECT_EQ(Distance(), "200");
  EXPECT_EQ(RecentTexts(), QStringList({"&1 a.TOL"}));

  // Saving adds too; Clear Recent empties the list, in the preferences as well.
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("saved.TOL")));
  Ui(*window).mSaveAs->trigger();
  Settle();
  EXPECT_EQ(RecentTexts(), QStringList({"&1 saved.TOL", "&2 a.TOL"}));
  NamedChild<QAction>(RecentMenu(), "mClearRecent")->trigger();
  Settle();
  EXPECT_EQ(RecentTexts(), QStringList());
  QSettings settings = UserSettings();
  // Read from the settings and not from the menu, so a clear that only emptied the menu would be
  // caught.
  EXPECT_TRUE(ReadRecentFiles(settings).empty());
  // Nothing of it in the model files.
  EXPECT_EQ(ReadFile("saved.TOL").find("Recent"), std::string::npos);
}

// A drag carrying these files, as a file manager offers it.
std::unique_ptr<QMimeData> Files(const std::vector<std::string>& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  data->setUrls(urls);
  return data;
}

// Sends the enter event straight to the given widget and reports whether it was taken. The event
// keeps only a pointer to the data, which must outlive the call; a temporary from Files() does, as
// it lives to the end of the caller's full expression.
bool DragAccepted(QWidget& window, const QMimeData& data) {
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  return enter.isAccepted();
}

// Goes through the enter event first, as a real drag does, and drops only if that was accepted.
// The function returns void because ASSERT_TRUE needs it, and a failure there leaves only this
// function: the calling test carries on.
void Drop(QWidget& window, const QMimeData& data) {
  ASSERT_TRUE(DragAccepted(window, data));
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  EXPECT_TRUE(drop.isAccepted());
}

TEST_F(DesktopWindowTest, OnlyOneModelSiteOrPatternFileIsTaken) {
  Model m;
  m.distance = "250";
  WriteFile("drop.TOL", ModelText(m));
  WriteFile("saved-as.txt", ModelText(m));  // a model by its first line
  // Same extension as saved-as.txt but without a model's first line, so the pair shows that for
  // .txt the contents decide.
  WriteFile("notes.txt", "Distance is 100 m\r\n");
  WriteFile("site.toml", "distance = 100\n");
  WriteFile("beam.msi", "NAME beam\n");
  WriteFile("types.ANT", kPatternFile);
  WriteFile("picture.png", "x");
  StartDrawn();

  // The refusals each have their own reason: unknown text, an unsupported type, a file never
  // written, two files that would each be accepted alone, and a directory.
  const struct {
    std::vector<std::string> files;
    bool accepted;
  } cases[] = {
      {{"drop.TOL"}, true},     {{"saved-as.txt"}, true}, {{"site.toml"}, true},
      {{"beam.msi"}, true},     {{"types.ANT"}, true},    {{"notes.txt"}, false},
      {{"picture.png"}, false}, {{"missing.TOL"}, false}, {{"drop.TOL", "site.toml"}, false},
      {{Dir()}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> paths;
    // Dir() is a full path already; the other entries are bare names that need the test directory
    // put in front.
    for (const std::string& f : c.files) paths.push_back(f == Dir() ? f : PathOf(f));
    EXPECT_EQ(DragAccepted(*window, *Files(paths)), c.accepted) << c.files.front();
  }
  // Over a field too: the file is the window's to open, and its name is not typed in.
  QLineEdit* distance = Ui(*window).Text1;
  const QString before = distance->text();
  EXPECT_TRUE(DragAccepted(*distance, *Files({PathOf("drop.TOL")})));
  // What the window refuses must be refused over the field too, or the field could take the file's
  // path as text.
  EXPECT_FALSE(DragAccepted(*distance, *Files({PathOf("picture.png")})));
  EXPECT_EQ(distance->text(), before);
  // Text alone, or a file on another machine, is no file to open.
  QMimeData text;
  // The text is the path of a model that exists and would be accepted as a file, so only the
  // missing URL can be the reason for the refusal.
  text.setText(QString::fromStdString(PathOf("drop.TOL")));
  EXPECT_FALSE(DragAccepted(*window, text));
  QMimeData remote;
  remote.setUrls({QUrl("https://example.org/drop.TOL")});
  EXPECT_FALSE(DragAccepted(*window, remote));
}

TEST_F(DesktopWindowTest, ADroppedFileOpensAsItsMenuCommandWould) {
  Model m;
  m.distance = "250";
  WriteFile("drop.TOL", ModelText(m));
  // Needed by site.toml, whose antenna refers to this model by name.
  WriteFile("b.TOL", ModelText(Model()));
  WriteFile("site.toml",
            "distance = 100\npoints = 100\n[[antenna]]\nname = \"WAAA\"\nfrequency = 98\n"
            "model = \"b.TOL\"\n");
  WriteFile("beam.csv", "0, 1\n");
  WriteFile("beam.msi", "NAME beam\n");
  StartDrawn();

  Drop(*window, *Files({PathOf("drop.TOL")}));
  Settle();
  EXPECT_EQ(Distance(), "250");
  EXPECT_EQ(Ui(*window).Graph->lastAction(), GraphAction::Draw);
  EXPECT_EQ(window->ModelName(), "drop.TOL");

  Drop(*window, *Files({PathOf("site.toml")}));
  Settle();
  ASSERT_NE(window->siteWindow(), nullptr);
  EXPECT_EQ(window->siteWindow()->path(), PathOf("site.toml"));
  QSettings settings = UserSettings();
  const std::vector<RecentEntry> recent = ReadRecentFiles(settings);
  // Two entries, drop.TOL and site.toml: the model that the site file pulls in is not counted as
  // opened by the user.
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0],
            (RecentEntry{QString::fromStdString(PathOf("site.toml")), RecentKind::kSite}));

  // A pattern opens the import dialog with the file in it, read at once.
  QString filled;
  prompts.Clear();
  // Runs while the dialog is up, which is the time its field can be read. The callback holds a
  // reference to a local variable and prompts outlives this test body, so it is reset after the
  // drop.
  prompts.onDialog = [&](QDialog& d) { filled = NamedChild<QLineEdit>(d, "TxtBoth")->text(); };
  Drop(*window, *Files({PathOf("beam.msi")}));
  Settle();
  prompts.onDialog = nullptr;
  EXPECT_EQ(filled, QString::fromStdString(PathOf("beam.msi")));
  bool dialogShown = false;
  for (const PromptCall& call : prompts.calls) {
    // The last dialog recorded decides, so another dialog shown after the import one would turn
    // the result back to false.
    if (call.kind == PromptCall::Dialog) dialogShown = call.title == "Import Antenna Pattern";
  }
  EXPECT_TRUE(dialogShown);
}

// Plays both program starts inside one process: two SingleInstance objects meet through the same
// runtime directory, and the token sent by the second must reach the first and bring its window
// forward.
TEST_F(DesktopWindowTest, ASecondStartsTokenRaisesTheRunningWindow) {
  StartDrawn();
  QTemporaryDir runtime;  // private, as the channel wants it
  SingleInstance first(runtime.path().toStdString());
  ASSERT_EQ(first.Start(), SingleInstance::Role::kFirst);
  // Only the token's own request, so that it alone has to bring the window back.
  std::string arrived;
  QObject::connect(&first, &SingleInstance::activationRequested, window.get(),
                   [&](const std::string& token) {
                     arrived = token;
                     window->ActivateFromSecondStart(token);
                   });

  // Another program's window in front, ours minimised.
  window->showMinimized();
  QWidget other;
  other.resize(100, 100);
  other.show();
  other.activateWindow();
  Settle();
  // Without this the final check would prove nothing, as the window might have been active all
  // along.
  ASSERT_FALSE(window->isActiveWindow());

  SingleInstance second(runtime.path().toStdString());
  ASSERT_EQ(second.Start(), SingleInstance::Role::kSecond);
  ASSERT_TRUE(second.NotifyRunningInstance(SingleInstance::kRestoreMessage, "gnome-shell/42"));
  // The message arrives through the event loop, so events must be run for it to be delivered. The
  // wait is bounded at 100 rounds of about 20 ms, some two seconds, and ends as soon as the token
  // is there.
  for (int i = 0; i < 100 && arrived.empty(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  Settle();
  EXPECT_EQ(arrived, "gnome-shell/42");
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->isActiveWindow());

  // On Wayland the token is where the activation request looks for it; a bad one is not.
  qunsetenv("XDG_ACTIVATION_TOKEN");
  PassActivationToken(window->windowHandle(), "bad\ntoken", "wayland");
  EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
  PassActivationToken(window->windowHandle(), "gnome-shell/42", "wayland");
  EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), "gnome-shell/42");
  // The environment belongs to the whole process, so the variable is removed again before later
  // tests run.
  qunsetenv("XDG_ACTIVATION_TOKEN");
  // Without an X server behind it the X11 path does nothing, and nothing breaks.
  PassActivationToken(window->windowHandle(), "x11-id_TIME1", "xcb");
}

// An object without an accessible interface, a null one included, gives an empty string, which the
// checks for non-empty text then report as a failure.
QString AccessibleText(QObject* object, QAccessible::Text text) {
  QAccessibleInterface* i = QAccessible::queryAccessibleInterface(object);
  return i ? i->text(text) : QString();
}

TEST_F(DesktopWindowTest, TheAddedControlsAreNamedAndTheGraphDescribesItself) {
  WriteFile("b.TOL", ModelText(Model()));
  WriteFile("site.toml",
            "distance = 100\npoints = 100\n[[antenna]]\nname = \"WAAA\"\nfrequency = 98\n"
            "horizontal_erp = 100\nvertical_erp = 100\nheight = 10\ntype = 1\n");
  StartDrawn();
  // Asks afresh on each call, so every check sees the description as it is after the latest draw.
  auto description = [&] { return AccessibleText(Ui(*window).Graph, QAccessible::Description); };
  // Six significant digits in the shortest form, which must match the way the graph writes the
  // number for the text search to succeed.
  auto number = [](double v) { return QString::number(v, 'g', 6); };
  EXPECT_EQ(AccessibleText(Ui(*window).Graph, QAccessible::Name), "Graph");
  const double first = window->maximum().maxPowerDensity;
  EXPECT_TRUE(description().contains("Maximum " + number(first) + " µW/cm² at 0 m"))
      << description().toStdString();
  EXPECT_FALSE(description().contains("limit"));

  // Compared with limits: each tier's limit and verdict; and it follows the next draw.
  NamedChild<QAction>(*window, "mUS")->trigger();
  Settle();
  EXPECT_TRUE(description().contains("General public limit")) << description().toStdString();
  EXPECT_TRUE(description().contains("Occupational limit")) << description().toStdString();
  EXPECT_TRUE(description().contains("within.")) << description().toStdString();
  // Large enough to lift the maximum over a limit, turning a verdict from within to exceeded.
  Ui(*window).Text3->setText("100000");
  Ui(*window).CmdDraw->click();
  Settle();
  const double second = window->maximum().maxPowerDensity;
  // If the maximum had not changed, a description left over from the first draw would pass the
  // next check.
  ASSERT_NE(second, first);
  EXPECT_TRUE(description().contains("Maximum " + number(second))) << description().toStdString();
  EXPECT_TRUE(description().contains("exceeded.")) << description().toStdString();
  NamedChild<QAction>(*window, "mNone")->trigger();
  Settle();

  // The site and field map windows are fetched as pointers further down, so both have to be opened
  // first.
  ASSERT_TRUE(window->OpenSitePath(QString::fromStdString(PathOf("site.toml"))));
  window->CmdFieldMap();
  Settle();
  ImportPatternDialog import(window.get(), prompts, PathOf("tolvane.ANT"));
  QWidget* site = window->siteWindow();
  QWidget* map = window->fieldMap();
  // Pairs each control with the window to search for it. A control added to one of these windows
  // is covered only once it is listed here.
  const struct {
    QWidget* window;
    const char* name;
  } controls[] = {
      {site, "SiteDistance"},
      {site, "SitePoints"},
      {site, "SiteTable"},
      {site, "SiteAdd"},
      {site, "SiteAddModel"},
      {site, "SiteRemove"},
      {site, "SiteUpdate"},
      {map, "FieldMapPlot"},
      {map, "FieldMapReadout"},
      {map, "FieldMapStatus"},
      {map, "FieldMapExport"},
      {&import, "OptBoth"},
      {&import, "OptSeparate"},
      {&import, "TxtBoth"},
      {&import, "TxtHorizontal"},
      {&import, "TxtVertical"},
      {&import, "CmdBrowseBoth"},
      {&import, "CmdBrowseHorizontal"},
      {&import, "CmdBrowseVertical"},
      {&import, "ChkDb"},
      {&import, "ChkNormalise"},
      {&import, "PatternPlot"},
      {&import, "LblSource"},
      {&import, "TxtName"},
      {&import, "LblResult"},
      {window.get(), "mOpenRecent"},
      {window.get(), "mExport"},
      {window.get(), "mExposureLimits"},
      {window.get(), "mUnits"},
  };
  for (const auto& c : controls) {
    ASSERT_NE(c.window, nullptr) << c.name;
    // Searches by widget type, so each name must belong to a widget; the menus qualify because
    // QMenu is one.
    QObject* control = c.window->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_FALSE(AccessibleText(control, QAccessible::Name).isEmpty()) << c.name;
    EXPECT_FALSE(AccessibleText(control, QAccessible::Description).isEmpty()) << c.name;
  }
  // The type list of each row tells its row.
  auto* table = site->findChild<QTableWidget*>("SiteTable");
  // Rows are counted from 0 in the table but from 1 in the spoken text.
  EXPECT_EQ(AccessibleText(table->cellWidget(0, kSiteType), QAccessible::Description),
            "Antenna type of row 1");
  // Three browse buttons, three names.
  EXPECT_NE(AccessibleText(import.findChild<QWidget*>("CmdBrowseBoth"), QAccessible::Name),
            AccessibleText(import.findChild<QWidget*>("CmdBrowseVertical"), QAccessible::Name));
}

// Colours as a person with normal vision and with each kind of dichromacy sees them (the
// full-severity simulations of Machado, Oliveira and Fernandes, 2009), in CIELAB.
struct Lab {
  // Lightness runs from 0 for black to 100 for white; a and b are signed and near zero for greys.
  double l, a, b;
};
// Turns an sRGB channel from 0 to 255 into linear light from 0 to 1. The matrices and luminance
// sums below hold only for linear values. The straight segment covers 0 to 10 (10 / 255 is 0.039)
// and the power curve starts at 11 (0.043).
double Linear(int v) {
  const double s = v / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}
// The WCAG contrast ratio against white, whose luminance 1 gives the 1.05 on top. Black yields 21
// and white itself 1, and the curve's blue (0, 0, 160) about 13.9.
double ContrastOnWhite(const QColor& c) {
  const double y =
      0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
  return 1.05 / (y + 0.05);
}
using Vision = std::array<std::array<double, 3>, 3>;
// Each inner row gives one output channel from linear red, green and blue. The first matrix is the
// identity, for normal vision. Every row sums to 1 within rounding, so white and greys come out
// unchanged; a mistyped coefficient would usually break that.
constexpr Vision kVisions[] = {
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {{{0.152286, 1.052583, -0.204868},
      {0.114503, 0.786281, 0.099216},
      {-0.003882, -0.048116, 1.051998}}},  // protanopia
    {{{0.367322, 0.860646, -0.227968},
      {0.280085, 0.672501, 0.047413},
      {-0.011820, 0.042940, 0.968881}}},  // deuteranopia
    {{{1.255528, -0.076749, -0.178779},
      {-0.078411, 0.930809, 0.147602},
      {0.004733, 0.691367, 0.303900}}},  // tritanopia
};
Lab Seen(const QColor& c, const Vision& v) {
  const double in[3] = {Linear(c.red()), Linear(c.green()), Linear(c.blue())};
  double rgb[3];
  for (int i = 0; i < 3; ++i) {
    // The coefficients include negative ones and some above 1, so results can leave the range.
    // Pure blue under the second matrix gives red -0.205 and blue 1.052, which are held to 0 and
    // 1.
    rgb[i] = std::clamp(v[i][0] * in[0] + v[i][1] * in[1] + v[i][2] * in[2], 0.0, 1.0);
  }
  // The divisors here and for z are the D65 white point, so white comes out as 1 on each axis and
  // gets a and b of about zero.
  const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
  const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
  // The linear part near black avoids the steep start of the cube root. At 0 it gives 16/116,
  // which makes the lightness of black exactly 0.
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
// Plain Euclidean distance in CIELAB, the 1976 colour difference.
double Difference(const Lab& p, const Lab& q) {
  return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b);
}

TEST_F(DesktopWindowTest, TheGraphsAddedColoursReadOnWhiteAndStayApartForColourBlindEyes) {
  StartDrawn();
  // Limits have to be switched on before the limit lines and their labels are looked up.
  NamedChild<QAction>(*window, "mUS")->trigger();
  Settle();
  QCustomPlot* plot = Ui(*window).Graph->plot();
  auto* general = NamedChild<QCPItemStraightLine>(*plot, "generalPublicLimitLine");
  auto* occupational = NamedChild<QCPItemStraightLine>(*plot, "occupationalLimitLine");
  auto* marker = NamedChild<QCPItemTracer>(*plot, "maximumMarker");
  ASSERT_TRUE(marker->visible());
  // The labels are written in their line's colour.
  EXPECT_EQ(NamedChild<QCPItemText>(*plot, "generalPublicLimitLabel")->color(),
            general->pen().color());
  EXPECT_EQ(NamedChild<QCPItemText>(*plot, "occupationalLimitLabel")->color(),
            occupational->pen().color());

  // Colours are read from the live plot, not repeated here, so a change of pen in the program is
  // tested without touching this table.
  const struct {
    const char* name;
    QColor colour;
  } colours[] = {{"curve", plot->graph(0)->pen().color()},
                 {"general public", general->pen().color()},
                 {"occupational", occupational->pen().color()},
                 {"maximum", marker->pen().color()}};
  // The curve keeps its own dark blue.
  EXPECT_EQ(colours[0].colour, QColor(0, 0, 160));
  // 4.5 is the ratio WCAG asks of normal-size text, which matters because the limit labels share
  // the colours of their lines.
  for (const auto& c : colours) EXPECT_GE(ContrastOnWhite(c.colour), 4.5) << c.name;
  for (std::size_t v = 0; v < std::size(kVisions); ++v) {
    for (std::size_t i = 0; i < std::size(colours); ++i) {
      // Starting at i + 1 compares each pair once and no colour with itself: four colours make six
      // pairs, so 24 comparisons over the four kinds of vision. In a failure message, vision 0 is
      // normal sight and 1 to 3 follow the order of the matrices.
      for (std::size_t j = i + 1; j < std::size(colours); ++j) {
        EXPECT_GE(
            Difference(Seen(colours[i].colour, kVisions[v]), Seen(colours[j].colour, kVisions[v])),
            25)
            << colours[i].name << " and " << colours[j].name << ", vision " << v;
      }
    }
  }
}

}  // namespace
}  // namespace tolvane::testing
