// Identifiers of the built-in texts. Each subsystem keeps its texts in its own list file.
#pragma once

// Each VQ_STRING(name, id, text) line of the list files becomes the enumerator name = id, and its
// text is dropped. Because every value is given explicitly, the order of the includes sets no
// numbers.
enum VQStringId : int {
// The macro is undefined after the last list, so other files can define VQ_STRING their own way to
// read the same lists.
#define VQ_STRING(name, id, text) name = id,
#include "desktop/resources/strings_cli.inc"
#include "desktop/resources/strings_common.inc"
#include "desktop/resources/strings_content.inc"
#include "desktop/resources/strings_contents.inc"
#include "desktop/resources/strings_engine.inc"
#include "desktop/resources/strings_export.inc"
#include "desktop/resources/strings_import.inc"
#include "desktop/resources/strings_lang.inc"
#include "desktop/resources/strings_look.inc"
#include "desktop/resources/strings_net.inc"
#include "desktop/resources/strings_project.inc"
#include "desktop/resources/strings_projects.inc"
#include "desktop/resources/strings_settings.inc"
#include "desktop/resources/strings_shell.inc"
#undef VQ_STRING
};
