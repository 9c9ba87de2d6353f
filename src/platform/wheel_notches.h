#pragma once
// Turns wheel events into steps: a notched wheel steps once per turn, a
// high-resolution wheel or a touchpad once per notch's worth of its small
// deltas. A turn the other way starts counting again.
#include <QWheelEvent>

#include <cstdlib>

class CWheelNotches {
public:
    static constexpr int kNotch = 120;

    // +1 for a step away from the user, -1 towards, 0 while short of a notch.
    int Add(const QWheelEvent& event)
    {
        const int nDelta = event.angleDelta().y();
        if (nDelta == 0)
            return 0;
        if ((m_nDelta > 0) != (nDelta > 0))
            m_nDelta = 0;
        m_nDelta += nDelta;
        if (std::abs(m_nDelta) < kNotch)
            return 0;
        m_nDelta = 0;
        return nDelta > 0 ? 1 : -1;
    }

private:
    int m_nDelta = 0;
};
