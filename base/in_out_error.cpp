/*
 * Turns an I/O error code into an EInOutError failure. Seven known codes get their own message
 * from the string table; any other code has its number put into the general message.
 */
#include "base/in_out_error.h"

#include "archive/number_text.h"
#include "base/failure.h"
#include "base/messages.h"

void RaiseInOutError(uint32_t errorCode) {
    // The codes whose messages follow each other in the string table, from
    // kMsgFileNotFound on.
    static const uint8_t kCodes[] = {2, 3, 4, 5, 100, 101, 106};
    static_assert(kMsgInvalidNumericInput == kMsgFileNotFound + 6, "the messages of the codes follow each other");
    for (unsigned i = 0; i < sizeof kCodes; ++i) {
        // The index selects the message: code 5, at index 3, uses kMsgFileNotFound + 3.
        if (kCodes[i] == errorCode)
            RaiseFailure(FailureKind::EInOutError, LoadMessage(static_cast<MessageId>(kMsgFileNotFound + i)));
    }
    Text code = IntegerToText(static_cast<int32_t>(errorCode));
    RaiseFailure(FailureKind::EInOutError, FormatMessageText(LoadMessage(kMsgInOutError), &code, 1));
}
