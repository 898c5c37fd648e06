// An export run from the window: the work off the window's thread while an application-modal
// progress window shows how far it got and offers Cancel. The window stays until the work has
// ended, also after Cancel, so that the destination is left as the job left it.
#pragma once

#include <QString>
#include <functional>
#include <string>

class CVQDoc;
class CVQExportProgress;
struct CVQExportRequest;
class QWidget;

class CVQExportJobRunner {
public:
    enum class VQResult { kDone, kCancelled, kFailed };

    // work runs off the window's thread; its messages come through the project's observer. failure,
    // when given, receives the failure the work told (empty when it told none).
    static VQResult Run(const std::function<bool(CVQExportProgress&)>& work, const QString& title,
                        QWidget* parent, std::string* failure = nullptr);
    // The export job of any kind.
    static VQResult Run(CVQDoc& doc, const CVQExportRequest& request, QWidget* parent,
                        std::string* failure = nullptr);
};
