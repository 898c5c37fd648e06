// Identifiers of the built-in texts. Each subsystem keeps its texts in its own list file.
#pragma once

enum VQStringId : int {
#define VQ_STRING(name, id, text) name = id,
#include "core/resources/strings_cli.inc"
#include "core/resources/strings_common.inc"
#include "core/resources/strings_content.inc"
#include "core/resources/strings_contents.inc"
#include "core/resources/strings_engine.inc"
#include "core/resources/strings_export.inc"
#include "core/resources/strings_import.inc"
#include "core/resources/strings_lang.inc"
#include "core/resources/strings_look.inc"
#include "core/resources/strings_net.inc"
#include "core/resources/strings_project.inc"
#include "core/resources/strings_projects.inc"
#include "core/resources/strings_settings.inc"
#include "core/resources/strings_shell.inc"
#undef VQ_STRING
};
