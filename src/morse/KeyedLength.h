#pragma once

// One mark (key down) or gap (key up) as keyed, with the unit of the speed the decoder tracked
// when it was decided.
struct KeyedLength
{
    bool mark = true;
    double ms = 0;
    double unitMs = 0;
};
