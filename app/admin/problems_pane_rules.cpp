/*
 * Answers the Problems pane's questions from plain values: what to ask for, which rows match a
 * kind, and how a member is named and referred to. One constant table supplies the words and
 * labels, and the functions keep no other state.
 */
#include "app/admin/problems_pane_rules.hpp"

#include "app/admin/admin_texts.hpp"

namespace velmorin::AdminProblemsRules {

const std::vector<Kind>& kinds() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Kind> table{
        {all, "Everything"},        {"upload", "Uploads"},          {"signup", "Sign-ups"},
        {"signin", "Signing in"},   {"recovery", "Recovery codes"}, {"app", "Apps"},
        {"error", "Server errors"},
    };
    return table;
}

AdminQuery query() {
    return AdminQuery{.kind = std::string(AdminQueryKind::problems), .limit = AdminQuery::listLimit};
}

std::string label(const std::string& kind) {
    for (const Kind& known : kinds()) {
        if (known.word == kind) {
            return std::string(known.label);
        }
    }
    return kind;
}

std::vector<std::size_t> shown(const std::vector<AdminProblem>& problems, std::string_view kind) {
    std::vector<std::size_t> positions;
    for (std::size_t index = 0; index < problems.size(); ++index) {
        // With kinds app, error, app, choosing "app" gives positions 0 and 2.
        if (kind == all || problems[index].kind == kind) {
            positions.push_back(index);
        }
    }
    return positions;
}

std::optional<std::string> memberTitle(const AdminProblem& problem) {
    if (problem.member) {
        return problem.member;
    }
    return memberReference(problem);
}

std::optional<std::string> memberReference(const AdminProblem& problem) {
    // A member "Ann" with number 7 gives "#7" here, while memberTitle() gives "Ann".
    if (problem.memberNumber) {
        return "#" + AdminTexts::decimal(*problem.memberNumber);
    }
    return problem.member;
}

} // namespace velmorin::AdminProblemsRules
