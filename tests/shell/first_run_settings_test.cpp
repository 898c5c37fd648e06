// What the first start reads: Language.ini and the system's proxy.
#include "core/project/program_options.h"
#include "desktop/model/first_run_settings.h"

#include <gtest/gtest.h>

TEST(LanguageIni, TheFirstLngFileLineNamesAFileBesideIt) {
    struct {
        const char* text;
        std::optional<std::string> choice;
    } const table[] = {
        {"LngFile \"german.wlg\"\n", "german.wlg"},
        {"// LngFile \"no.wlg\"\n\n  lngfile   \"french.wlg\"  \r\nLngFile \"later.wlg\"\n",
         "french.wlg"},
        {"Other \"x\"\n", std::nullopt},
        {"LngFile german.wlg\n", std::nullopt},           // not quoted
        {"LngFile \"../../etc/passwd\"\n", std::nullopt}, // leads out of the folder
        {"LngFile \"/tmp/x.wlg\"\n", std::nullopt},
        {"LngFile \"\"\nLngFile \"late.wlg\"\n", std::nullopt}, // the first line decides
        {"", std::nullopt},
    };
    for (const auto& row : table)
        EXPECT_EQ(vq::LanguageIniChoice(row.text), row.choice) << row.text;
    // A line longer than 255 characters is cut: its value's closing quote is lost.
    EXPECT_EQ(vq::LanguageIniChoice("LngFile \"" + std::string(300, 'a') + ".wlg\""),
              std::string(246, 'a'));
}

TEST(SystemProxy, FillsTheWizardsCopyOfTheOptions) {
    struct {
        const char* http;
        const char* ftp;
        bool used;
        std::string host;
        int port;
        std::string ftpHost;
        int ftpPort;
    } const table[] = {
        {"http://p1:3128/", "", true, "p1", 3128, "p1", 3128},
        {"p3", "", true, "p3", 80, "p3", 80},
        {"http://user:secret@proxy:8080", "ftp://fproxy:2121", true, "proxy", 8080, "fproxy", 2121},
        {"http://proxy:notaport/", "", true, "proxy", 80, "proxy", 80},
        {"", "ftp://fproxy:2121", false, "", 80, "", 21},
    };
    for (const auto& row : table) {
        CVQProgramOptions options;
        options.connType = 0;
        vq::ApplySystemProxy(options, row.http, row.ftp);
        EXPECT_EQ(options.useProxy, row.used) << row.http;
        EXPECT_EQ(options.connType, row.used ? 2 : 0) << row.http;
        EXPECT_EQ(options.proxyAddress, row.host) << row.http;
        EXPECT_EQ(options.proxyPort, row.port) << row.http;
        EXPECT_EQ(options.ftpProxyAddress, row.ftpHost) << row.http;
        EXPECT_EQ(options.ftpProxyPort, row.ftpPort) << row.http;
    }
}
