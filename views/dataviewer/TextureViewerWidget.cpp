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
    // The format by its GL name, as the texture list names it.
    auto infoText = [](const STextureRecord& t) {
        return "TextureId:" + QString::number(t.textureName) + "   " + QString::number(t.width) + "x" +
               QString::number(t.height) + "   " + "Format:" + QString::fromStdString(EnumText(t.internalFormat));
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
