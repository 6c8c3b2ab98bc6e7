#include "dataviewer/TextureViewerWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "TraceController.h"
#include "StatePage.h"

CTextureViewerWidget::CTextureViewerWidget(QWidget* parent, Qt::WindowFlags flags) : GenericImageViewer(parent, flags)
{
    Setup();
    EnableContextMenu();
    alphaBox = new QComboBox(Form().frame);
    alphaBox->setObjectName("cb_alpha");
    alphaBox->addItems(AlphaShownNames());
    alphaBox->setToolTip("A texture with alpha: its colour over a checkerboard through its alpha, its colour alone, "
                         "or its alpha alone");
    alphaBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    alphaBox->setEnabled(false);
    Form().infoLayout->insertWidget(Form().infoLayout->indexOf(Form().cb_zoom), alphaBox);
    connect(alphaBox, &QComboBox::currentIndexChanged, this, &CTextureViewerWidget::ChooseAlpha);
    setEnabled(false);
}

void CTextureViewerWidget::ChooseAlpha(int index)
{
    if (index < 0)
        return;
    alphaShown = EAlphaShown(index);
    if (!source.isNull() && source.hasAlphaChannel()) {
        SetImage(QPixmap::fromImage(ShownWithAlpha(source.toImage(), alphaShown), Qt::NoFormatConversion));
        RefreshFit();
    }
    Q_EMIT AlphaShownChanged(alphaShown);
}

void CTextureViewerWidget::UpdatedTrace(bool clean)
{
    if (clean) {
        source = QPixmap();
        alphaBox->setEnabled(false);
        Clear();
    }
}

void CTextureViewerWidget::UpdateView(int idCall, QPixmap* pixmap)
{
    // The format by its GL name and a cube map's face, as the texture list names them.
    auto infoText = [](const STextureRecord& t) {
        QString text = "TextureId:" + QString::number(t.textureName);
        if (const char* face = CubeFaceName(t.target))
            text += QString(" face ") + face;
        return text + "   " + QString::number(t.width) + "x" + QString::number(t.height) + "   " + "Format:" +
               QString::fromStdString(EnumText(t.internalFormat));
    };
    CTraceController* controller = CTraceController::Instance();
    QString text;
    if (pixmap) {
        // The texture list's upload record.
        STextureImage::EOrigin origin = STextureImage::kFromTrace;
        for (const auto& t : *controller->GetTextures())
            if (t->callNumber == uint32_t(idCall)) {
                text = infoText(*t);
                origin = t->origin;
                break;
            }
        ShowTexture(*pixmap, origin);
    } else {
        // A call of the call list: the texture as it stands just after that call (a texture
        // without an image yet shows none).
        STextureThumbnail texture;
        if (idCall > 0 && controller->TextureAtCall(uint32_t(idCall), texture)) {
            text = infoText(texture);
            ShowTexture(texture.thumbnail, texture.origin);
        } else {
            // No texture at this call: nothing of the call shown before stays.
            source = QPixmap();
            alphaBox->setEnabled(false);
            Clear();
            setEnabled(true);
            Q_EMIT onRequestFocus();
            return;
        }
    }
    SetInfoText(text);
    setEnabled(true);
    RefreshFit();
    Q_EMIT onRequestFocus();
}

const char* CTextureViewerWidget::NoPixelsText(STextureImage::EOrigin origin)
{
    return origin == STextureImage::kDrawnByGpu             ? kDrawnByGpu
           : origin == STextureImage::kUploadedWithoutPixels ? kUploadedWithoutPixels
                                                             : nullptr;
}

const char* CTextureViewerWidget::CubeFaceName(uint32_t target)
{
    static const char* const faces[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
    const uint32_t first = 0x8515;  // GL_TEXTURE_CUBE_MAP_POSITIVE_X
    return target >= first && target < first + 6 ? faces[target - first] : nullptr;
}

void CTextureViewerWidget::ShowTexture(const QPixmap& pixmap, STextureImage::EOrigin origin)
{
    // A black image would pass for the texture's pixels (and a GPU-written level's upload for what
    // it holds now): the viewer says why the trace has none instead.
    const char* why = NoPixelsText(origin);
    source = why ? QPixmap() : pixmap;
    alphaBox->setEnabled(source.hasAlphaChannel());
    if (!why) {
        SetImage(source.hasAlphaChannel()
                     ? QPixmap::fromImage(ShownWithAlpha(source.toImage(), alphaShown), Qt::NoFormatConversion)
                     : pixmap);
        return;
    }
    SetImage(QPixmap());
    Form().l_imageViewer->setText(why);
}
