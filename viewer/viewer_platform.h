// The device platform the viewer runs on (Pocket PC or Smartphone, and which generation), fixed at
// start-up, and the differences it makes.
#pragma once

#include <optional>
#include <string_view>

class CVQRegistry;

class CVQViewerPlatform {
public:
    // The platform code from the system's major version and its platform-type text (compared
    // without regard to case; nullopt when the system reports none).
    static CVQViewerPlatform FromSystem(int majorVersion, std::optional<std::string_view> text);

    // The stand-in for the system's report: the viewer options "OSMajorVersion" (default 5) and
    // "PlatformType" (default "PocketPC"; an empty text counts as not reported).
    static CVQViewerPlatform FromOptions(const CVQRegistry& registry);

    int Code() const { return m_code; }
    bool IsSmartphone() const { return m_smartphone; }

    // Pages are shown by the HTML control; on platform 1 the browser view stays blank.
    bool HasHtmlControl() const { return m_code != 1; }
    // "Back", "Refresh", "Stop" and "Hide Pictures" follow the history and the loading state.
    bool FollowsLoadingState() const { return m_code == 4 || m_code == 12; }
    // The welcome page ends with "To get started, please tap Continue."
    bool HasWelcomeSentence() const { return m_code == 4; }
    // The welcome view has a push button "Continue" besides the soft key.
    bool HasContinueButton() const { return !m_smartphone && m_code != 4; }
    // The About box gets a soft-key bar with one "OK" key.
    bool HasAboutOkKey() const { return m_smartphone || m_code == 4; }

private:
    CVQViewerPlatform(int code, bool smartphone) : m_code(code), m_smartphone(smartphone) {}

    int m_code;
    bool m_smartphone;
};
