#pragma once
// An error message from a pipeline as the recorder uses it: GStreamer's text, its domain and
// code, and the system's own reason when the element gave one (the file sink puts "system
// error: Not a directory" in its debug text). Also the sentence for elements that could not be
// made, naming the packages to install.
#include <QString>
#include <QStringList>
#include <gst/gst.h>

struct CGstErrorReport {
    QString text;
    QString system;
    GQuark domain = 0;
    int code = 0;

    static CGstErrorReport From(GstMessage* message);
    bool Is(GQuark errorDomain, int errorCode) const {
        return domain == errorDomain && code == errorCode;
    }
    bool IsDiskFull() const;

    // Whether `object` is `element` or lies inside it (a message's source inside a bin).
    static bool IsInside(GstObject* object, GstElement* element);
    // Which of `elements` are missing and what to install, as one sentence.
    static QString MissingElementsCause(const QStringList& elements);
};
