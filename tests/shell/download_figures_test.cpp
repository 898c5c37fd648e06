// The Download Info tab's figures and its speed plot.
#include "desktop/shell/download_info/download_figures.h"
#include "desktop/shell/download_info/plot_control.h"

#include <QImage>
#include <QPalette>
#include <QStringList>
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

// The time left is what is not done yet at this run's own pace; files a continued run took
// over from the tree took no time in it.
TEST(DownloadFigures, RemainingIsTheRestAtThisRunsPace) {
    const struct {
        std::uint64_t found, processed, filtered, errors, carried;
        std::int64_t elapsed;
        const char* remaining;
    } table[] = {
        {0, 0, 0, 0, 0, 30, "-:--:--"},         // nothing found yet
        {10, 0, 0, 0, 0, 30, "-:--:--"},        // nothing done yet: no pace
        {10, 1, 0, 0, 0, 0, "-:--:--"},         // no second passed
        {100, 50, 0, 0, 0, 60, "0:01:00"},      // half done after a minute
        {304, 85, 0, 0, 0, 10, "0:00:26"},      // 219 left at 8.5 a second
        {100, 40, 5, 5, 0, 50, "0:00:50"},      // filtered and failed files are done too
        {100, 80, 10, 10, 0, 60, "0:00:01"},    // all done: at least a second while running
        {300, 250, 0, 0, 200, 50, "0:00:50"},   // continued: 50 in this run, 50 left
        {300, 200, 0, 10, 210, 50, "-:--:--"},  // continued, nothing new done yet
        {5000, 1000, 0, 0, 0, 3600, "4:00:00"}, // hours
    };
    for (const auto& row : table) {
        CVQDownloadFigures figures;
        figures.Start(0);
        CVQDownloadTotals totals{row.found, row.processed, 0, row.filtered, row.errors, 0};
        totals.carried = row.carried;
        figures.Tick(0, totals, row.elapsed);
        EXPECT_EQ(CVQDownloadFigures::TimeText(figures.Remaining()), row.remaining)
            << row.found << " found, " << row.processed << " processed";
    }
}

TEST(DownloadFigures, AverageCountsThisRunsBytesAndTheEndFreezes) {
    CVQDownloadFigures figures;
    figures.Start(0);
    CVQDownloadTotals totals;
    totals.bytesStored = 4 * 1024 * 10;
    figures.Tick(0, totals, 0);
    EXPECT_EQ(figures.AverageSpeed(), 0.0) << "no whole second yet";
    figures.Tick(0, totals, 10);
    EXPECT_EQ(figures.AverageSpeed(), 4.0);
    totals.bytesStored += 1024 * 1024;
    totals.carriedBytes = 1024 * 1024;
    figures.Tick(0, totals, 10);
    EXPECT_EQ(figures.AverageSpeed(), 4.0) << "bytes a continued run took over came before it";
    figures.End();
    EXPECT_EQ(CVQDownloadFigures::TimeText(figures.Remaining()), "0:00:00");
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

// A few samples already span the plot's width (the oldest at the left edge), and the scale
// beside it names the range.
TEST(PlotCtrl, TheCurveFillsTheWidthBesideItsScale) {
    CVQPlotCtrl plot;
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::red);
    plot.setPalette(palette);
    plot.resize(400, 160);
    for (int i = 0; i < 10; ++i)
        plot.AddSample(40);
    EXPECT_EQ(plot.ScaleLabels(), (QStringList{"0", "25", "50"}));
    const QRectF area = plot.PlotArea();
    EXPECT_GT(area.left(), plot.fontMetrics().horizontalAdvance(QStringLiteral("50")))
        << "room for the scale";
    const QImage image = plot.grab().toImage();
    const int y = qRound(area.bottom() - 0.8 * area.height());
    auto redNear = [&](double x) {
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor c = image.pixelColor(qRound(x), y + dy);
            if (c.red() > 200 && c.green() < 120)
                return true;
        }
        return false;
    };
    for (double share : {0.05, 0.5, 0.95})
        EXPECT_TRUE(redNear(area.left() + share * area.width())) << share;
    CVQPlotCtrl slow;
    slow.AddSample(0.5);
    EXPECT_EQ(slow.ScaleLabels(), (QStringList{"0.0", "0.5", "1.0"})) << "a narrow range";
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
