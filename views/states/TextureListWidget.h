#pragma once
// Every full texture upload of the trace with its thumbnail (for an upload whose pixels the trace
// does not hold, a grey placeholder with the texture viewer's line as tool tip): a "Texture: N"
// item per texture and, under it, a "Level: N" item for each further upload of that texture that
// directly follows; each with its target, size, internal format and type, and the upload's call
// number under role 100. The icon of a texture with alpha shows it as the texture viewer's alpha
// choice does (over a checkerboard at the start); a cube map's faces after the first are named by
// their face.
#include <QFrame>
#include <QIcon>

#include "imageviewer/AlphaImage.h"

class QPixmap;
class QTreeWidget;
class QTreeWidgetItem;

class CTextureListWidget : public QFrame
{
    Q_OBJECT
public:
    explicit CTextureListWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    void SetupUi();
    // clean false: a trace was opened, the list is built for it; true: the list is emptied.
    void UpdatedTrace(bool clean);
    void Populate();
    QTreeWidget* Tree() const { return m_tree; }
    // The icons show alpha as `how` does from now on.
    void SetAlphaShown(EAlphaShown how);
    // The side of the list's icons, in pixels.
    static constexpr int kIconSide = 16;
    // The icon of a thumbnail: an image with alpha as `how` shows it, scaled to the size icons show
    // (a thumbnail of a few texels scaled up by whole texels, without smoothing).
    static QIcon IconOf(const QPixmap& thumbnail, EAlphaShown how);

Q_SIGNALS:
    // The upload's call number and its record's thumbnail (owned by the controller).
    void TextureSelected(int callNumber, QPixmap* thumbnail);

private Q_SLOTS:
    void onTextureClick(QTreeWidgetItem* item);

private:
    QTreeWidget* m_tree = nullptr;
    EAlphaShown m_alphaShown = EAlphaShown::Both;
};
