// Codecs of error texts, as far as the driver layer needs them.
// (The rest of this unit comes with the shared state record.)
#include "core/Dekl.h"

#include "platform/Codepage.h"

#include <algorithm>

int TextToErrorBuf(const QString& text, ErrorTextBuffer& buffer)
{
    buffer.fill(0);
    const int n = std::min<int>(static_cast<int>(text.size()), 99);
    for (int i = 0; i < n; ++i)
        buffer[i + 1] = platform::CharToCp1250(text.at(i));
    return 0;
}

QString ErrorBufToText(const ErrorTextBuffer& buffer)
{
    QString result;
    if (buffer[0] != 0)
        result += platform::CharFromCp1250(static_cast<std::uint8_t>(buffer[0] & 0xFF));
    for (int i = 1; i < 100; ++i) {
        if (buffer[i] == 0)
            break;
        result += platform::CharFromCp1250(static_cast<std::uint8_t>(buffer[i] & 0xFF));
    }
    return result;
}
