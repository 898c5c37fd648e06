// "New Version": the newer version's number and features, and the question whether to download
// it. Yes is accept, No is reject.
#pragma once

#include "desktop/model/version.h"

#include <QDialog>

class CVQNewVersionDlg : public QDialog {
    Q_OBJECT

public:
    CVQNewVersionDlg(const CVQVersionInfo& info, QWidget* parent);
};
