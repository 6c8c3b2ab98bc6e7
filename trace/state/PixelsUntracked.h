#pragma once
// While a CPixelsUntracked scope is open on a thread, the sub-image updates applied there keep no
// pixels: the level they write holds none afterwards. The analysis walks open one: they read what
// each image is and who made it, never its pixels, and copying a streamed texture's rows into
// every walk's states was much of what a walk over such a trace cost. A state made so must not be
// restored from.
class CPixelsUntracked
{
public:
    CPixelsUntracked() : m_was(Flag()) { Flag() = true; }
    ~CPixelsUntracked() { Flag() = m_was; }
    CPixelsUntracked(const CPixelsUntracked&) = delete;
    CPixelsUntracked& operator=(const CPixelsUntracked&) = delete;

    static bool Open() { return Flag(); }

private:
    static bool& Flag()
    {
        static thread_local bool open = false;
        return open;
    }
    bool m_was;
};
