// The registry stand-in over QSettings in INI format; Qt stays inside this file.
#include "platform/registry.h"

#include "platform/user_dirs.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>
#include <QVariant>
#include <cstdlib>
#include <filesystem>

// The INI file at the given path, read and written by every method through this one QSettings
// object.
struct CVQRegistry::Impl {
    explicit Impl(const std::string& path)
        : settings(QString::fromStdString(path), QSettings::IniFormat) {}
    QSettings settings;
};

namespace {

constexpr const char* kMachineFile = "/Kestrova/Velloquin.conf";

// A section may be a registry key path: its backslashes become the file's group separators, so
// that a hand-written file names the key as [software/Microsoft/...].
QString Key(std::string_view section, std::string_view name) {
    // Section "Software\Foo" and name "Bar" give the key "Software/Foo/Bar".
    QString key = QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size()));
    key.replace(u'\\', u'/');
    key += u'/';
    key += QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    return key;
}

} // namespace

CVQRegistry::CVQRegistry() : CVQRegistry(DefaultPath()) {}

CVQRegistry::CVQRegistry(const std::string& filePath) : m_impl(std::make_unique<Impl>(filePath)) {}

// Defined here, where Impl is a complete type, so that m_impl can destroy it.
CVQRegistry::~CVQRegistry() = default;

std::string CVQRegistry::DefaultPath() {
    return vq::ConfigHome() + "/Kestrova/Velloquin.conf";
}

std::string CVQRegistry::MachinePath() {
    // Only absolute entries of XDG_CONFIG_DIRS count; with none, /etc/xdg is used.
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::vector<std::string> folders;
    std::string_view list = dirs ? dirs : "";
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view folder = list.substr(0, colon);
        if (folder.starts_with('/'))
            folders.emplace_back(folder);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    if (folders.empty())
        folders.emplace_back("/etc/xdg");
    // The first folder whose file exists wins. If none has it, the path in the first folder is
    // returned, for example "/etc/xdg/Kestrova/Velloquin.conf" when the variable is unset.
    for (const std::string& folder : folders) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(folder + kMachineFile, ec))
            return folder + kMachineFile;
    }
    return folders.front() + kMachineFile;
}

bool CVQRegistry::HasValue(std::string_view section, std::string_view name) const {
    return m_impl->settings.contains(Key(section, name));
}

int CVQRegistry::ReadInt(std::string_view section, std::string_view name, int fallback) const {
    const QVariant value = m_impl->settings.value(Key(section, name));
    if (!value.isValid())
        return fallback;
    bool ok = false;
    // Surrounding spaces are ignored, and text that is not a whole number, such as "12a", gives
    // fallback.
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : fallback;
}

std::string CVQRegistry::ReadString(std::string_view section, std::string_view name,
                                    std::string_view fallback) const {
    const QVariant value = m_impl->settings.value(Key(section, name));
    if (!value.isValid())
        return std::string(fallback);
    // Bytes that WriteString stored because they were not valid UTF-8 come back unchanged.
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().toStdString();
    // A hand-edited value with unquoted commas reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',').toStdString();
    return value.toString().toStdString();
}

std::vector<std::string> CVQRegistry::ValueNames(std::string_view section) const {
    QSettings& settings = m_impl->settings;
    // childKeys lists only values directly in the group, not its subgroups. endGroup restores the
    // prefix so that later Key lookups are not nested under this section.
    settings.beginGroup(QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())));
    const QStringList keys = settings.childKeys();
    settings.endGroup();
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(keys.size()));
    for (const QString& key : keys)
        names.push_back(key.toStdString());
    return names;
}

void CVQRegistry::WriteInt(std::string_view section, std::string_view name, int value) {
    m_impl->settings.setValue(Key(section, name), value);
}

void CVQRegistry::WriteString(std::string_view section, std::string_view name,
                              std::string_view value) {
    const auto size = static_cast<qsizetype>(value.size());
    // Invalid UTF-8 is stored as a byte array so that its bytes survive, and ReadString returns
    // them as they were.
    if (QUtf8StringView(value.data(), size).isValidUtf8())
        m_impl->settings.setValue(Key(section, name), QString::fromUtf8(value.data(), size));
    else
        m_impl->settings.setValue(Key(section, name), QByteArray(value.data(), size));
}

void CVQRegistry::Remove(std::string_view section, std::string_view name) {
    m_impl->settings.remove(Key(section, name));
}

bool CVQRegistry::Flush() {
    // sync writes pending changes and reloads changes made to the file elsewhere, and status then
    // reports an access or format error.
    m_impl->settings.sync();
    return m_impl->settings.status() == QSettings::NoError;
}
