// "URL Filter": one filter with its "Filter Action" (Include / Exclude), "Protocol" and the
// server, directory and file patterns; an address typed in "URL:" fills the parts.
#pragma once

#include "core/project/url_filter.h"

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CVQUrlFilterDlg : public QDialog {
    Q_OBJECT

public:
    explicit CVQUrlFilterDlg(const CVQUrl& filter, QWidget* parent = nullptr);

    // How many addresses of the open project a filter catches; the core counts them.
    using Counter = std::function<std::uint64_t(const CVQUrl&)>;

    // The filter in the form it is kept (see vq::NormalizeUrlFilter).
    CVQUrl Filter() const;
    // With a project open: "Addresses caught:" shows the count as the patterns change.
    void SetCounter(Counter counter);
    QLabel* CatchesLabel() const { return m_catches; }
    QLineEdit* UrlField() const { return m_url; }

    // Fills protocol, server, directory and file from an address as the filters split it.
    void SplitUrl(const QString& url);

    void accept() override;

private:
    void ShowWeight();
    void ShowCatches();
    CVQUrl TypedFilter() const;

    QLineEdit* m_url;
    QRadioButton* m_include;
    QRadioButton* m_exclude;
    QComboBox* m_protocol;
    QLineEdit* m_server;
    QLineEdit* m_directory;
    QLineEdit* m_file;
    QLabel* m_weight;
    QLabel* m_catchesName;
    QLabel* m_catches;
    Counter m_counter;
    QTimer m_catchesTimer;
};
