// The Download Info tab's figures and its speed plot.
#include "desktop/shell/download_info/download_figures.h"
#include "desktop/shell/download_info/plot_ctrl.h"

#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

TEST(DownloadFigures, SpeedHalvesEachSecondNothingArrives) {
    CVQDownloadFigures figures;
    figures.Start(1000);
    CVQDownloadTotals totals;
    figures.Tick(10 * 1024, totals, 1001);
    std::vector<double> speeds{figures.Speed()};
    for (int s = 2; s <= 4; ++s) {
        figures.Tick(0, totals, 1000 + s);
        speeds.push_back(figures.Speed());
    }
    EXPECT_EQ(speeds, (std::vector<double>{10.0, 5.0, 2.5, 1.25}));
}

TEST(DownloadFigures, RemainingAndAverageFollowTheCounts) {
    const struct {
        std::uint64_t found, processed, filtered, errors;
        std::int64_t elapsed;
        const char* remaining;
    } table[] = {
        {0, 0, 0, 0, 30, "0:00:01"},      // nothing found yet
        {100, 50, 0, 0, 60, "0:00:30"},   // half done after a minute: (1 - D/F) x E
        {100, 80, 10, 10, 60, "0:00:01"}, // all done: at least a second
        {10, 1, 0, 0, 0, "0:00:01"},
    };
    for (const auto& row : table) {
        CVQDownloadFigures figures;
        figures.Start(0);
        CVQDownloadTotals totals{row.found, row.processed, 0, row.filtered, row.errors, 0};
        figures.Tick(0, totals, row.elapsed);
        EXPECT_EQ(CVQDownloadFigures::TimeText(figures.Remaining()), row.remaining) << row.found;
    }
    CVQDownloadFigures figures;
    figures.Start(0);
    CVQDownloadTotals totals;
    totals.bytesStored = 4 * 1024 * 10;
    figures.Tick(0, totals, 0);
    EXPECT_EQ(figures.AverageSpeed(), 0.0) << "no whole second yet";
    figures.Tick(0, totals, 10);
    EXPECT_EQ(figures.AverageSpeed(), 4.0);
    figures.End();
    EXPECT_EQ(figures.Remaining(), 0);
    EXPECT_EQ(figures.Speed(), 0.0);
}

TEST(DownloadFigures, TimesKeepEveryHourDigit) {
    EXPECT_EQ(CVQDownloadFigures::TimeText(0), "0:00:00");
    EXPECT_EQ(CVQDownloadFigures::TimeText(3 * 3600 + 4 * 60 + 5), "3:04:05");
    EXPECT_EQ(CVQDownloadFigures::TimeText(123 * 3600 + 59), "123:00:59");
}

TEST(PlotCtrl, KeepsTheLast300SamplesWithTheHighestAt80Percent) {
    CVQPlotCtrl plot;
    for (int i = 1; i <= 300; ++i)
        plot.AddSample(i);
    EXPECT_EQ(plot.Samples().front(), 1.0);
    EXPECT_EQ(plot.Upper(), 375.0); // 300 / 0.8
    plot.AddSample(8);
    EXPECT_EQ(plot.Samples().size(), 300u);
    EXPECT_EQ(plot.Samples().front(), 2.0) << "the 301st pushes the first out";
    CVQPlotCtrl flat;
    flat.AddSample(0);
    EXPECT_EQ(flat.Upper(), 1.0) << "an empty range gets one unit";
}

// A skin's plot background may be as dark as its text: the title is drawn on the window's
// background, the plot's own background only behind the curve.
TEST(PlotCtrl, TheTitleStandsOnTheWindowsBackgroundInItsTextColour) {
    CVQPlotCtrl plot;
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::black);
    plot.setPalette(palette);
    plot.SetTitle(QStringLiteral("WWWWWWWWWWWWWWWW"));
    plot.resize(320, 140);
    const QImage image = plot.grab().toImage();
    const int titleRow = plot.fontMetrics().height() / 2 + 2;
    int dark = 0, light = 0;
    for (int x = 0; x < image.width(); ++x) {
        const int gray = qGray(image.pixel(x, titleRow));
        dark += gray < 64;
        light += gray > 192;
    }
    EXPECT_GT(light, image.width() / 2) << "the title band is the window's background";
    EXPECT_GT(dark, 0) << "the title's letters show on it";
    EXPECT_LT(qGray(image.pixel(image.width() / 2 + 7, image.height() - 10)), 64)
        << "the plot keeps its own background";
}

} // namespace
