// The main of the test binaries that drive windows: a QApplication around the tests. Widgets draw
// on the offscreen platform unless the binary needs a display (the web engine's tests run under
// xvfb-run); run as root, the web engine needs its sandbox switched off.
#include <QApplication>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#ifdef VQ_TEST_NEEDS_DISPLAY
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
#else
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
