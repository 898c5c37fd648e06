// The installer's one text lookup: every text the user sees is looked up here by its number.
#pragma once

#include <QString>

enum VQInstallerStringId : int {
#define VQ_STRING(name, id, text) name = id,
#include "installer/installer_strings.inc"
#undef VQ_STRING
};

// The built-in text of an identifier; empty when the table has no such entry.
QString VQInstallerText(int id);
