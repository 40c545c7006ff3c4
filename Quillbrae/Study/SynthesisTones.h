#pragma once

#include <QColor>

namespace quillbrae {

// The colours of the model synthesis panel's failures (red) and of what needs the user's review
// (orange), in its rows and in its own lines alike.
inline QColor synthesisFailureColour()
{
    return {0xc6, 0x28, 0x28};
}

inline QColor synthesisReviewColour()
{
    return {0xd8, 0x5c, 0x00};
}

} // namespace quillbrae
