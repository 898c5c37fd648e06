// The Import dialog while its source is read: the source is held at a gate (as a large places
// database holds the reader), and the window must stay usable, fill the tree once the source
// is read, and survive being closed first.
#include "desktop/shell/import/import_dlg.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_gate.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>

namespace {

class ImportReadingTest : public CVQWindowFixture {
protected:
    ~ImportReadingTest() override {
        gate.Close(); // a reader still held gives up
        QThreadPool::globalInstance()->waitForDone();
    }

    // A source that answers only once the gate lets it.
    CVQImportDlg::Reader SlowSource() {
        return [this] {
            CVQBkmResult result;
            if (!gate.Pass())
                return result;
            CVQBkmItem link;
            link.title = "Lantern Valley";
            link.address = "http://lantern.example/";
            CVQBkmItem folder = Folder("Chromium");
            folder.children.push_back(link);
            result.root.children.push_back(folder);
            return result;
        };
    }

    CVQTestGate gate;
};

QPushButton* OkButton(QDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

TEST_F(ImportReadingTest, TheWindowStaysUsableWhileTheSourceIsReadAndTheTreeFillsAfter) {
    Start();
    CVQImportDlg dialog(VQBkmSource::kBrowsers, SlowSource(), &Frame());
    dialog.show();
    gate.WaitArrived(1);
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("VQ_IMPORT_TREE"));
    auto* state = dialog.findChild<QLabel*>(QStringLiteral("VQ_IMPORT_STATE"));
    EXPECT_TRUE(dialog.Reading());
    EXPECT_TRUE(state->isVisible());
    EXPECT_EQ(state->text(), "Reading the bookmarks...");
    EXPECT_FALSE(tree->isVisible());
    EXPECT_FALSE(OkButton(dialog)->isEnabled());

    // The window's thread goes on: a timer on it keeps firing while the reader waits.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 10; }, 5000));
    EXPECT_TRUE(dialog.Reading());
    EXPECT_FALSE(dialog.WaitForTree(50)); // a time-out, not a wait for the reader

    gate.Release();
    ASSERT_TRUE(dialog.WaitForTree(5000));
    EXPECT_FALSE(state->isVisible());
    EXPECT_TRUE(tree->isVisible());
    EXPECT_TRUE(OkButton(dialog)->isEnabled());
    const QList<QTreeWidgetItem*> found =
        tree->findItems(QStringLiteral("Lantern Valley"), Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree->setCurrentItem(found.front());
    EXPECT_EQ(dialog.Address(), "http://lantern.example/");
}

TEST_F(ImportReadingTest, ClosingTheDialogWhileItReadsDropsTheResult) {
    Start();
    auto* dialog = new CVQImportDlg(VQBkmSource::kBrowsers, SlowSource(), &Frame());
    dialog->show();
    gate.WaitArrived(1);
    dialog->reject();
    delete dialog;
    gate.Release();
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50); // the result's event is delivered to nobody
    EXPECT_EQ(Frame().findChildren<CVQImportDlg*>().size(), 0);
    EXPECT_TRUE(Frame().isVisible());
}

} // namespace
