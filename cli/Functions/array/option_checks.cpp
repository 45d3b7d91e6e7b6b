#include "Functions/array/option_checks.h"

#include "Functions/simple/array_common.h"
#include "Functions/simple/simple_common.h"

namespace {

// A value given apart from a long option whose value is optional is none:
// it is refused as the empty text. So is an empty id, which names nothing.
bool accepted(const CheckedOption &rule, const char *value) {
    if (rule.keywords.size() == 0) return value[0] != '\0' && isNumber(value);
    return keywordIndex(value, rule.keywords) >= 0;
}

}  // namespace

int checkOptionsOnly(int argc, char *argv[], PCommand_Info cmdInfo, const OptionChecks &checks) {
    OptionLoop options(argc, argv, cmdInfo, checks.shortOptions, checks.longOptions);
    for (int c; (c = options.next()) != -1;) {
        if (c == '?') return 1;
        const CheckedOption *rule = NULL;
        for (const CheckedOption &o : checks.options)
            if (o.letter == c) rule = &o;
        if (rule == NULL) return options.help();
        const char *value = typedValue(options.value());
        if (!accepted(*rule, value)) {
            fprintf(stream, rule->refusal, value);
            return 1;
        }
    }
    return options.repeated(checks.counted) || options.missing(checks.required) ? 1 : 0;
}
