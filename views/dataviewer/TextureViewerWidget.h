#pragma once
// The texture viewer of the data-viewer dock: a texture image with its name, size and format, asked
// for by the texture list (an upload record, with the list's pixmap) or by the call list (the
// texture a call uploads, updates or binds, as it stands just after that call). A texture whose
// format carries alpha is shown as the alpha box beside the zoom chooses: its colour over a
// checkerboard through its alpha (the start), its colour alone, or its alpha alone.
#include "TextureImages.h"
#include "imageviewer/AlphaImage.h"
#include "imageviewer/GenericImageViewer.h"

class QComboBox;

class CTextureViewerWidget : public GenericImageViewer
{
    Q_OBJECT
public:
    explicit CTextureViewerWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Shown in place of the image of a texture the trace holds no pixels for.
    static constexpr const char* kDrawnByGpu = "no data: drawn by the GPU";
    static constexpr const char* kUploadedWithoutPixels = "uploaded without pixels";
    // Which of those a texture of that origin shows; null for a texture whose pixels the trace holds.
    static const char* NoPixelsText(STextureImage::EOrigin origin);
    // The cube-map face a target names, as the texture list and the info line say it ("+X" ... "-Z");
    // null for any other target.
    static const char* CubeFaceName(uint32_t target);

    QComboBox* AlphaBox() const { return alphaBox; }
    EAlphaShown AlphaChoice() const { return alphaShown; }
    // The texture as it came, before the alpha choice made what shows.
    const QPixmap& Source() const { return source; }

Q_SIGNALS:
    void onRequestFocus();
    // The alpha choice changed: the texture list shows its icons the same way.
    void AlphaShownChanged(EAlphaShown how);

public Q_SLOTS:
    // clean: the old trace's texture goes.
    void UpdatedTrace(bool clean);
    void UpdatedTrace() { UpdatedTrace(false); }
    void UpdateView(int idCall, QPixmap* pixmap);
    void UpdateView(int idCall) { UpdateView(idCall, nullptr); }

private:
    void ShowTexture(const QPixmap& pixmap, STextureImage::EOrigin origin);
    void ChooseAlpha(int index);

    QComboBox* alphaBox = nullptr;
    EAlphaShown alphaShown = EAlphaShown::Both;
    QPixmap source;
};
