// The single-instance rule: a second start only brings the running viewer to the front.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class CVQSingleInstance : public QObject {
    Q_OBJECT

public:
    // name: the window class and title that identify the program, and the user.
    explicit CVQSingleInstance(const QString& name, QObject* parent = nullptr);

    // The program's own name for the running user.
    static QString ProgramName();

    // True when this is the first instance, which then listens for later ones; false when
    // another instance runs, which has been asked to come to the front.
    bool Claim();

signals:
    // A later start asked this instance to come to the front.
    void ActivationRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};
