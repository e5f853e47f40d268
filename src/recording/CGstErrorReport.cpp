/*
 * Turns a pipeline's error message into a report the recorder can test and show. From takes the
 * text, domain and code from the GError and a system reason from the debug text; IsDiskFull checks
 * either. MissingElementsCause looks up each element's factory and names the packages to install.
 */
#include "CGstErrorReport.h"

#include "CRecordingEncoders.h"
#include "GstHandles.h"

#include <cerrno>

namespace {

// "a", "a and b", "a, b and c".
QString JoinedList(const QStringList& items) {
    // An empty list gives an empty string, one item gives itself.
    if (items.size() < 2)
        return items.value(0);
    // For a, b and c: "a, b" plus " and c".
    return QStringList(items.mid(0, items.size() - 1)).join(QLatin1String(", ")) +
           QLatin1String(" and ") + items.last();
}

} // namespace

CGstErrorReport CGstErrorReport::From(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    CGstErrorReport report;
    // Without a GError the domain and code stay 0, so Is matches nothing.
    report.text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    if (error) {
        report.domain = error->domain;
        report.code = error->code;
        g_error_free(error);
    }
    if (debug) {
        const QString details = QString::fromUtf8(debug);
        const QLatin1String marker("system error: ");
        if (const qsizetype at = details.indexOf(marker); at >= 0)
            report.system = details.mid(at + marker.size()).section('\n', 0, 0).trimmed();
        g_free(debug);
    }
    return report;
}

bool CGstErrorReport::IsDiskFull() const {
    // The debug text's system reason counts too, compared with the system's own text for ENOSPC.
    return Is(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NO_SPACE_LEFT) ||
           system == QString::fromUtf8(g_strerror(ENOSPC));
}

bool CGstErrorReport::IsInside(GstObject* object, GstElement* element) {
    // Walks up the parents, so a source nested in bins inside element counts.
    for (GstObject* o = object; o; o = GST_OBJECT_PARENT(o))
        if (o == GST_OBJECT(element))
            return true;
    return false;
}

QString CGstErrorReport::MissingElementsCause(const QStringList& elements) {
    QStringList missing, packages;
    for (const QString& name : elements) {
        GstPtr<GstElementFactory> factory(gst_element_factory_find(name.toUtf8().constData()));
        if (factory)
            continue;
        missing << name;
        const QString package = CRecordingEncoders::PackageOf(name);
        // Several elements may come from one package; each package is named once.
        if (!packages.contains(package))
            packages << package;
    }
    // Every factory was found, so the failure had another cause.
    if (missing.isEmpty())
        return QStringLiteral("GStreamer could not make the recording's elements.");
    return QStringLiteral("GStreamer's %1 %2 missing: install %3.")
        .arg(JoinedList(missing), missing.size() == 1 ? "is" : "are", JoinedList(packages));
}
