#pragma once

// How many threads Qt may hand the client's drawing to.

namespace xy::ui {

// Qt cuts every fill taller than about a hundred rows, and every larger picture conversion, into
// pieces for its global thread pool, one thread per core, and waits for them. For windows this
// size a fill takes microseconds, and waking a thread per piece costs more than it saves: the
// pieces go to one pool thread instead. The client gives no work of its own to that pool.
void KeepDrawingOnOnePoolThread();

} // namespace xy::ui
