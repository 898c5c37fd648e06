// The language in use: the options' language file loaded before the built-in texts, and a change
// of language carried at once into every open window.
#pragma once

#include <memory>
#include <optional>
#include <string>

class CVQLng;
class QWidget;
struct CVQProgramOptions;

namespace vq {

// Puts the options' language ("UseLngFile", "LngFile") before the built-in texts; the built-in
// texts alone when none is chosen. A file that cannot be loaded leaves the built-in texts and is
// reported with "Cannot open the file '%s'." over parent. False in that case.
bool LoadLanguage(const CVQProgramOptions& options, QWidget* parent);

// The same, and every open window's texts change to the language now in use.
bool SwitchLanguage(const CVQProgramOptions& options, QWidget* parent);

// The language file in use; none for the built-in texts.
std::shared_ptr<const CVQLng> CurrentLanguage();

} // namespace vq
