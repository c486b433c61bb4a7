/*
 * Turns a report into the wording that the list and the detail show, and the pane's state into the
 * query and the action it sends. An optional result that comes back empty means that the line is
 * left out. Names and other text from a report are marked as outside words or passed as arguments,
 * apart from the program's own words. The functions keep no state between calls, and only
 * resetForSelection() changes what it is given.
 */
#include "app/admin/reports_pane_rules.hpp"

#include "app/admin/admin_texts.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/time/time_texts.hpp"
#include "clientkit/text/report_reason_label.hpp"
#include "protocol/unicode/unicode.hpp"

#include <unicode/datefmt.h>

#include <memory>

namespace velmorin::ReportsPaneRules {

using AdminTexts::decimal;

AdminQuery query(bool includeResolved) {
    return AdminQuery{.kind = std::string(AdminQueryKind::reports), .includeResolved = includeResolved};
}

Empty empty(const std::optional<std::string>& loadError, bool includeResolved) {
    // A failure comes first, since an empty list then says nothing about whether there are
    // reports.
    if (loadError) {
        return {*loadError, "exclamationmark.triangle"};
    }
    // While resolved reports are left out, an empty list doesn't mean there never were any, hence
    // the two titles.
    return {includeResolved ? "No Reports Yet" : "No Open Reports", "checkmark.seal"};
}

std::string reasonLabel(ReportReason reason) {
    return std::string(label(reason));
}

Sentence byLine(const AdminReport& report) {
    return Sentence::of("%1 \u00B7 by %2", {report.targetName, report.reporterName});
}

std::optional<Sentence> resolvedLine(const AdminReport& report) {
    if (report.open) {
        return std::nullopt;
    }
    // A resolved report without a recorded resolution still gets its line, with nothing after the
    // colon.
    return Sentence::of("Resolved: %1", {report.resolution.value_or("")});
}

std::string header(const AdminReport& report) {
    return "Report " + decimal(report.id) + " \u00B7 " + reasonLabel(report.reason);
}

Sentence about(const AdminReport& report) {
    return Sentence::outside(report.targetName) + Sentence::words("  #" + decimal(report.target));
}

std::optional<Sentence> reportedAs(const AdminReport& report) {
    // Case doesn't count: Ann reported as "ann" adds nothing, while Ann reported as "Anna" gives
    // "(reported as Anna)".
    if (OutsideText::sameIgnoringCase(report.targetName, report.reportedAs)) {
        return std::nullopt;
    }
    return "(reported as " + Sentence::outside(report.reportedAs) + ")";
}

std::optional<Sentence> shared(const AdminReport& report) {
    if (!report.share) {
        return std::nullopt;
    }
    return "gallery/" + Sentence::outside(*report.share) +
           ", something they shared to the gallery (see Gallery)";
}

std::optional<Sentence> room(const AdminReport& report) {
    if (!report.room) {
        return std::nullopt;
    }
    return Sentence::outside(*report.room) + " (reported as their room)";
}

Sentence from(const AdminReport& report) {
    return Sentence::outside(report.reporterName) + Sentence::words("  #" + decimal(report.reporter));
}

std::optional<std::string> history(const AdminReport& report) {
    // The count leaves out the report being shown, so 0 means that it is the only one about this
    // member.
    if (report.otherReports < 1) {
        return std::nullopt;
    }
    return AdminTexts::counted(report.otherReports, "other report") + " about them";
}

std::string evidenceTitle(const AdminReport& report) {
    return "Messages the reporter attached (" + decimal(static_cast<int64_t>(report.evidence.size())) + ")";
}

std::string lineTime(int64_t milliseconds) {
    // ICU hands over ownership of the format, hence the unique_ptr, and it uses the default locale
    // and time zone. A null result leaves the time empty.
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort));
    if (format == nullptr) {
        return {};
    }
    icu::UnicodeString text;
    // UDate counts milliseconds since 1970 as a double, so the value needs no scaling.
    format->format(static_cast<UDate>(milliseconds), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

Sentence resolvedLabel(const AdminReport& report) {
    Sentence text;
    text += Sentence::words(
                "Resolved " +
                (report.resolvedAt ? TimeTexts::dateTime(*report.resolvedAt).toStdString() : std::string()) +
                ": ") +
            Sentence::outside(report.resolution.value_or(""));
    // A note that is present but empty counts as none, so no dash is left at the end of the line.
    if (report.resolutionNote && !report.resolutionNote->empty()) {
        text += " \u2014 " + Sentence::outside(*report.resolutionNote);
    }
    return text;
}

std::string buttonTitle(const std::string& resolution) {
    // Only dismissing has a title of its own; every other resolution reads "Resolve".
    return resolution == ReportResolution::dismiss ? "Dismiss" : "Resolve";
}

void resetForSelection(Form& form) {
    // Dismiss becomes the choice again and both texts are emptied. The number of days isn't
    // touched, so it carries over to the next report.
    form.resolution = std::string(ReportResolution::dismiss);
    form.reason.clear();
    form.warning.clear();
}

AdminAction resolve(const AdminReport& report, const Form& form) {
    // Days, reason and warning are passed on whatever the resolution, including values typed into
    // a field that is now hidden.
    return AdminAction::resolveReport(report.id, form.resolution, form.days, form.reason, form.warning);
}

} // namespace velmorin::ReportsPaneRules
