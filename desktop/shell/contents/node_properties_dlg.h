// "Properties...": the root's figures ("Website Properties"), one node's fields ("Folder
// Properties" / "Link Properties", editable with "Change properties"), or the size of several
// nodes.
#pragma once

#include "core/project/doc_observer.h"

#include <QDialog>
#include <cstdint>
#include <optional>
#include <vector>

class CVQDoc;
class QCheckBox;
class QFormLayout;
class QLineEdit;

class CVQNodePropertiesDlg : public QDialog {
    Q_OBJECT

public:
    // running: the engine's counts while a download runs (the root's figures come from them).
    CVQNodePropertiesDlg(CVQDoc& doc, std::vector<std::uint32_t> ids,
                         std::optional<CVQDownloadTotals> running, QWidget* parent);

    // Opens with the fields editable (a node just added).
    void SetChanging(bool changing);
    QLineEdit* TitleEdit() const { return m_title; }
    QLineEdit* AddressEdit() const { return m_address; }
    QLineEdit* FileNameEdit() const { return m_fileName; }
    QCheckBox* ChangeBox() const { return m_change; }

    // Stores each changed field of the one node: the title when it differs, the address and the
    // file name when they differ ignoring case. True when something was stored.
    bool Store();

private:
    void ShowRoot(const std::optional<CVQDownloadTotals>& running, QFormLayout* form);
    void ShowNode(QFormLayout* form);
    void ShowSeveral(QFormLayout* form);

    CVQDoc& m_doc;
    std::vector<std::uint32_t> m_ids;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_fileName = nullptr;
    QCheckBox* m_change = nullptr;
};
