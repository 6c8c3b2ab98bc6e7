#include "states/TextureListWidget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <unordered_map>

#include "StatePage.h"
#include "TraceController.h"
#include "common/ViewWidgets.h"
#include "dataviewer/TextureViewerWidget.h"

namespace {
const int kCallRole = 100;

QString Enum(uint32_t value) { return QString::fromStdString(EnumText(value)); }

// The icon of a texture the trace holds no pixels for: the image panel's empty grey, as the texture
// viewer shows it, framed so that it reads as a box. Its thumbnail (black) would pass for a black
// texture.
QIcon NoPixelsIcon()
{
    QPixmap box(16, 16);
    box.fill(QColor::fromRgb(kImagePanelColour));
    {
        QPainter frame(&box);
        frame.setPen(QColor::fromRgb(kImagePanelColour).darker(150));
        frame.drawRect(box.rect().adjusted(0, 0, -1, -1));
    }
    return QIcon(box);
}
} // namespace

QIcon CTextureListWidget::IconOf(const QPixmap& thumbnail, EAlphaShown how)
{
    // A texture of a few texels is scaled up by whole texels, without smoothing, to the icons' size:
    // at its own size a 1 x 1 texture is a dot and a 4 x 4 one a speck. The checkerboard is then
    // drawn over the icon as shown.
    const int longer = std::max(thumbnail.width(), thumbnail.height());
    const int factor = longer > 0 ? kIconSide / longer : 1;
    if (factor >= 2) {
        const QImage large = thumbnail.toImage().scaled(thumbnail.size() * factor, Qt::IgnoreAspectRatio,
                                                        Qt::FastTransformation);
        return QIcon(QPixmap::fromImage(ShownWithAlpha(large, how), Qt::NoFormatConversion));
    }
    if (!thumbnail.hasAlphaChannel())
        return QIcon(thumbnail);
    // Made small first: the checkerboard and the alpha of a large atlas need not be made whole.
    const int side = 64;
    const QImage small = thumbnail.width() > side || thumbnail.height() > side
                             ? thumbnail.toImage().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : thumbnail.toImage();
    return QIcon(QPixmap::fromImage(ShownWithAlpha(small, how), Qt::NoFormatConversion));
}

void CTextureListWidget::SetAlphaShown(EAlphaShown how)
{
    if (how == m_alphaShown)
        return;
    m_alphaShown = how;
    std::unordered_map<uint32_t, const QPixmap*> withAlpha;
    for (const auto& t : *CTraceController::Instance()->GetTextures())
        if (!CTextureViewerWidget::NoPixelsText(t->origin) && t->thumbnail.hasAlphaChannel())
            withAlpha[t->callNumber] = &t->thumbnail;
    if (withAlpha.empty())
        return;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        bool ok = false;
        const int callNumber = (*it)->data(0, kCallRole).toInt(&ok);
        const auto found = ok ? withAlpha.find(uint32_t(callNumber)) : withAlpha.end();
        if (found != withAlpha.end())
            (*it)->setIcon(0, IconOf(*found->second, how));
    }
}

CTextureListWidget::CTextureListWidget(QWidget* parent, Qt::WindowFlags flags) : QFrame(parent, flags)
{
    SetupUi();
}

void CTextureListWidget::SetupUi()
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = NewListTree(this);
    m_tree->setRootIsDecorated(true);
    m_tree->setIconSize(QSize(kIconSide, kIconSide));
    layout->addWidget(m_tree);
    connect(m_tree, &QTreeWidget::itemClicked, this, &CTextureListWidget::onTextureClick);
}

void CTextureListWidget::UpdatedTrace(bool clean)
{
    // A dropped trace takes its items along (their icons are its thumbnails).
    if (clean)
        m_tree->clear();
    else
        Populate();
}

void CTextureListWidget::Populate()
{
    m_tree->clear();
    QFont bold = m_tree->font();
    bold.setWeight(QFont::Bold);
    QList<QTreeWidgetItem*> topLevel;
    QTreeWidgetItem* lastTexture = nullptr;
    bool first = true;
    uint32_t lastName = 0;
    uint64_t lastGroup = 0;
    const QIcon noPixels = NoPixelsIcon();
    for (const auto& t : *CTraceController::Instance()->GetTextures()) {
        // Further uploads of the texture just listed (its levels, its faces) group under it; a texture
        // of the same name in a context that shares nothing with that one is another texture (the
        // uploads made before any context was current go with either).
        const bool sameGroup = t->shareGroup == lastGroup || t->shareGroup == 0 || lastGroup == 0;
        QTreeWidgetItem* item;
        if (!first && t->textureName == lastName && sameGroup && lastTexture) {
            QString text = "Level: " + QString::number(t->level);
            if (const char* face = CTextureViewerWidget::CubeFaceName(t->target))
                text += QString(", face ") + face;
            item = new QTreeWidgetItem(QStringList(text));
            lastTexture->addChild(item);
        } else {
            item = new QTreeWidgetItem(QStringList("Texture: " + QString::number(t->textureName)));
            topLevel.append(item);
            lastTexture = item;
        }
        if (const char* why = CTextureViewerWidget::NoPixelsText(t->origin)) {
            item->setIcon(0, noPixels);
            item->setToolTip(0, why);
        } else if (!t->thumbnail.isNull()) {
            item->setIcon(0, IconOf(t->thumbnail, m_alphaShown));
        }
        item->setData(0, kCallRole, int(t->callNumber));
        item->setFont(0, bold);
        item->addChild(new QTreeWidgetItem(QStringList("Target: " + Enum(t->target))));
        item->addChild(new QTreeWidgetItem(
            QStringList("Dimension: " + QString::number(t->width) + "x" + QString::number(t->height))));
        item->addChild(new QTreeWidgetItem(QStringList("Internal Format: " + Enum(t->internalFormat))));
        item->addChild(new QTreeWidgetItem(QStringList("Type: " + Enum(t->type))));
        lastName = t->textureName;
        lastGroup = t->shareGroup;
        first = false;
    }
    m_tree->addTopLevelItems(topLevel);
}

void CTextureListWidget::onTextureClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    bool ok = false;
    const int callNumber = item->data(0, kCallRole).toInt(&ok);
    if (!ok)
        return;
    for (const auto& t : *CTraceController::Instance()->GetTextures())
        if (t->callNumber == uint32_t(callNumber)) {
            Q_EMIT TextureSelected(callNumber, &t->thumbnail);
            return;
        }
}
