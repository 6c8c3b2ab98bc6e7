#pragma once
// The frame-buffer viewer of the data-viewer dock: the image the capture layer recorded with the
// current frame's eglSwapBuffers (nothing is replayed), the right way up.
#include "imageviewer/GenericImageViewer.h"

#include <cstdint>

class CTraceData;

class CFrameBufferWidget : public GenericImageViewer
{
    Q_OBJECT
public:
    explicit CFrameBufferWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // clean: forget the trace; else read the controller's open trace.
    void SetTrace(bool clean);
    // Shows the current frame's image. A frame without one (its end not recorded, no image with
    // its eglSwapBuffers, or one that does not hold its size) says so in place of an image, as does
    // an image whose bytes are gone (the trace file was cut or changed).
    void ShowFrame();
    // The line a frame without an image shows.
    static QString NoImageText(uint32_t frame);

private:
    void ShowUnavailable();
    void ShowNoImage(uint32_t frame);

    CTraceData* trace = nullptr;
};
