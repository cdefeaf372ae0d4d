/*
 * Fills message templates and raises the conversion failures with the text that failed to convert,
 * and names each failure kind.
 */
#include "base/messages.h"

#include <cstring>

#include "base/failure.h"

Text FormatMessageText(const Text& messageTemplate, const Text* arguments, size_t count) {
    Text result;
    size_t next = 0;
    for (size_t i = 0; i < messageTemplate.Length(); ++i) {
        char c = messageTemplate[i];
        // %s, %d and %p each take the next argument whatever the letter; a placeholder past the
        // last argument gives nothing, and any other % stays as written.
        bool placeholder = c == '%' && i + 1 < messageTemplate.Length() &&
                           (messageTemplate[i + 1] == 's' || messageTemplate[i + 1] == 'd' ||
                            messageTemplate[i + 1] == 'p');
        if (placeholder) {
            if (next < count) result.Append(arguments[next++]);
            ++i;
        } else {
            result.Append(c);
        }
    }
    return result;
}

const char* FailureKindName(FailureKind kind) {
    // The names in the order of the kinds, each ended by its zero.
    const char* name = "Exception\0EConvertError\0EInOutError\0EOutOfMemory\0EAccessViolation\0EExternalException";
    // Kind number k skips k names, each with its zero.
    for (int k = static_cast<int>(kind); k > 0; --k) name += strlen(name) + 1;
    return name;
}

void RaiseInvalidInteger(const Text& text) {
    RaiseFailure(FailureKind::EConvertError, FormatMessageText(LoadMessage(kMsgInvalidInteger), &text, 1));
}

void RaiseInvalidReal(const Text& text) {
    RaiseFailure(FailureKind::EConvertError, FormatMessageText(LoadMessage(kMsgInvalidReal), &text, 1));
}
