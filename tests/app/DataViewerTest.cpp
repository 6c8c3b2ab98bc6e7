// The data-viewer dock in the viewer's window, offscreen: the frame image recorded with each
// frame's eglSwapBuffers, the right way up, and a line saying a frame has none where it has none; the texture viewer asked by
// the texture list and by the call list (and the list's icons of textures the trace holds no
// pixels for); an image, or the line said in place of one, in the middle of its view; the shader
// viewer asked for a shader source and for anything else.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include <unistd.h>

#include "CallQueries.h"
#include "Es2StateCalls.h"
#include "TestPaths.h"
#include "TraceExport.h"
#include "ShaderEditor.h"
#include "WindowTestSupport.h"
#include "calllist/ViewCallsFrame.h"
#include "dataviewer/DataViewerWidget.h"
#include "dataviewer/FrameBufferWidget.h"
#include "dataviewer/ShaderViewerWidget.h"
#include "dataviewer/TextureViewerWidget.h"
#include "states/TextureListWidget.h"

using namespace es2test;
using namespace es2calls;

namespace {

const int kW = 8, kH = 4;

// The image egl-frames records for frame (0-based), as the device showed it: top row first.
QImage DeviceImage(int frame)
{
    QImage image(kW, kH, QImage::Format_RGB888);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int recordedRow = kH - 1 - y;  // recorded bottom-up
            image.setPixelColor(x, y, QColor(x * 255 / (kW - 1), recordedRow * 255 / (kH - 1), (frame * 37) & 0xFF));
        }
    return image;
}

class DataViewerTest : public CWindowTest
{
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        dock = Find<CDataViewerWidget>("DataViewerDock");
        frames = Find<CFrameBufferWidget>();
        textures = Find<CTextureViewerWidget>();
        shaders = Find<CShaderViewerWidget>();
        callList = Find<CViewCallsFrame>();
        ASSERT_TRUE(dock && frames && textures && shaders && callList);
    }
    QString Frames(const char* name, const QString& options)
    {
        const QString path = QString::fromStdString(TempPath(name));
        Generate(("egl-frames " + path + " --image 8x4 --frame-image 1 " + options).toStdString());
        return path;
    }
    QString CurrentTab() const { return dock->Tabs()->tabText(dock->Tabs()->currentIndex()); }
    QImage Shown() const { return frames->Image().toImage().convertToFormat(QImage::Format_RGB888); }

    CDataViewerWidget* dock = nullptr;
    CFrameBufferWidget* frames = nullptr;
    CTextureViewerWidget* textures = nullptr;
    CShaderViewerWidget* shaders = nullptr;
    CViewCallsFrame* callList = nullptr;
};

TEST_F(DataViewerTest, EachFrameShowsItsImageTheRightWayUpAndAFrameWithoutOneSaysSo)
{
    EXPECT_EQ(dock->Tabs()->tabText(0) + "," + dock->Tabs()->tabText(1) + "," + dock->Tabs()->tabText(2),
              "TexturesViewer,FrameBuffer,Shaders");
    EXPECT_FALSE(frames->isEnabled());
    // Four frames: the fourth is left open by a call after the last eglSwapBuffers.
    c->SLTOpenTrace(Frames("frames.xqft", "--frames 3 --open-end"));
    EXPECT_TRUE(frames->isEnabled());
    EXPECT_TRUE(dock->Tabs()->isTabEnabled(1));
    window->resize(900, 700);
    window->show();
    dock->Tabs()->setCurrentWidget(frames);
    struct SStep {
        int frame;
        int shown;  // the frame whose image the viewer shows then (0-based), -1 none
    } steps[] = {{1, 0}, {2, 1}, {3, 2}, {4, -1}, {1, 0}, {4, -1}, {3, 2}};
    for (const SStep& s : steps) {
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        c->SLTRequestUpdateFrame(s.frame);
        QTest::qWait(20);
        if (s.shown < 0) {
            // No earlier frame's image under this frame's number: the view says there is none.
            EXPECT_TRUE(frames->Image().isNull());
            EXPECT_TRUE(frames->ShownPixmap().isNull());
            EXPECT_EQ(frames->Form().l_imageViewer->text(), CFrameBufferWidget::NoImageText(s.frame));
            EXPECT_EQ(frames->Info(), QString("Frame:%1   no image").arg(s.frame));
            // What is drawn holds none of the image's colours.
            const QImage drawn = frames->grab().toImage().convertToFormat(QImage::Format_RGB888);
            const QImage earlier = DeviceImage(2);
            bool holdsEarlier = false;
            for (int y = 0; y < drawn.height() && !holdsEarlier; ++y)
                for (int x = 0; x < drawn.width() && !holdsEarlier; ++x)
                    holdsEarlier = drawn.pixelColor(x, y) == earlier.pixelColor(kW - 1, 0);
            EXPECT_FALSE(holdsEarlier);
            continue;
        }
        EXPECT_EQ(Shown(), DeviceImage(s.shown));
        EXPECT_EQ(frames->Info(), QString("Frame:%1   8x4").arg(s.shown + 1));
    }
}

// With Fit on, every new image is fitted to the view: frames of another size, and another trace's.
TEST_F(DataViewerTest, FitFitsEachNewFrameImage)
{
    auto frameImages = [&](const char* name, const char* size) {
        const QString path = QString::fromStdString(TempPath(name));
        Generate(("egl-frames " + path + " --image " + size + " --frame-image 1 --frames 2").toStdString());
        return path;
    };
    window->resize(1200, 900);
    window->show();
    dock->Tabs()->setCurrentWidget(frames);
    struct SCase {
        QString trace;
        QSize size;
    } cases[] = {{frameImages("fit-small.xqft", "40x32"), {40, 32}},
                 {frameImages("fit-large.xqft", "160x120"), {160, 120}},
                 {frameImages("fit-wide.xqft", "300x20"), {300, 20}}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.size.width());
        c->SLTOpenTrace(k.trace);
        QTest::qWait(50);  // painted: the viewer knows its view
        c->SLTRequestUpdateFrame(2);
        ASSERT_EQ(frames->Image().size(), k.size);
        const QSize view = frames->Form().f_imageViewerFrame->size();
        ASSERT_FALSE(view.isEmpty());
        const int fit = std::max(1, int(std::min(float(view.width()) / k.size.width(),
                                                 float(view.height()) / k.size.height()) * 100));
        EXPECT_TRUE(frames->Fit());
        EXPECT_EQ(frames->FitPercent(), fit);
        EXPECT_EQ(frames->ShownPixmap().size(), QSize(int(k.size.width() * (fit / 100.0f)),
                                                      int(k.size.height() * (fit / 100.0f))));
        EXPECT_TRUE(frames->Form().m_imageInfo->text().endsWith("(Fit)"));
    }
}

TEST_F(DataViewerTest, AFrameImageShorterThanItsSizeShowsNoImage)
{
    c->SLTOpenTrace(Frames("short.xqft", "--frames 3 --claim 64x64 --claim-frame 2"));
    EXPECT_EQ(Shown(), DeviceImage(0));
    c->SLTRequestUpdateFrame(2);
    EXPECT_TRUE(frames->Image().isNull());
    EXPECT_EQ(frames->Form().l_imageViewer->text(), CFrameBufferWidget::NoImageText(2));
    c->SLTRequestUpdateFrame(3);
    EXPECT_EQ(Shown(), DeviceImage(2));
}

// The images stay in the trace file: once it is cut, the viewer says the image is gone rather than
// showing what the file holds now, and the process lives on.
TEST_F(DataViewerTest, AFrameImageOfACutFileIsShownAsNotAvailable)
{
    const QString path = Frames("cut.xqft", "--frames 3");
    c->SLTOpenTrace(path);
    EXPECT_EQ(Shown(), DeviceImage(0));
    ASSERT_EQ(truncate(path.toLocal8Bit().constData(), 10), 0);
    c->SLTRequestUpdateFrame(3);
    EXPECT_TRUE(frames->Image().isNull());
    EXPECT_TRUE(frames->Form().l_imageViewer->text().contains("not available"))
        << frames->Form().l_imageViewer->text().toStdString();
    EXPECT_EQ(frames->Info(), "No data available");
    // Opened again, the trace is what the file holds now.
    c->SLTOpenTrace(path);
    EXPECT_EQ(c->GetTrace(), nullptr);
}

TEST_F(DataViewerTest, ATraceWithoutFrameImagesDisablesTheFrameBufferTab)
{
    const QString path = QString::fromStdString(TempPath("plain.xqft"));
    Generate(("egl-frames " + path + " --frames 3").toStdString());
    c->SLTOpenTrace(path);
    EXPECT_FALSE(dock->Tabs()->isTabEnabled(1));
    c->SLTRequestUpdateFrame(2);
    EXPECT_TRUE(frames->Image().isNull());
    // A trace with images after it enables the tab again.
    c->SLTOpenTrace(Frames("frames.xqft", "--frames 2"));
    EXPECT_TRUE(dock->Tabs()->isTabEnabled(1));
    EXPECT_EQ(Shown(), DeviceImage(0));
}

std::vector<SCall> UploadsAndShaders()
{
    std::vector<uint8_t> texels;
    for (int i = 0; i < 4 * 2; ++i)
        texels.insert(texels.end(), {200, 100, 50, 255});
    return {W(kBindTexture, {kTexture2D, 5}),                                    // 1
            TexImage(kTexture2D, 0, kRgba, 4, 2, kUbyte, texels),                // 2
            Ret(kCreateShader, 9, {0x8B30}),                                     // 3
            {kShaderSource, SPayload().U32(9).U32(2).Ptr(0x10).U32(2).String(0x20, "void main()\n").String(
                                0x30, "{ gl_FragColor = vec4(1.0); }\n").Array(0, {})},   // 4
            W(CallIdOf(ECallFamily::Es2, "glClear"), {0x4000}),                  // 5
            SwapBuffers(1)};
}

// A font atlas in luminance-alpha, filled by a sub-image: white throughout, its glyph in alpha. The
// viewer and the list's icon show the glyph over a checkerboard; the alpha box shows the colour
// alone or the alpha alone.
TEST_F(DataViewerTest, ATextureWithAlphaShowsItOverACheckerboardOrAsChosen)
{
    const int n = 16;
    std::vector<uint8_t> texels;
    auto glyph = [&](int x, int y) { return x == y || x == n - 1 - y ? 255 : 0; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            texels.insert(texels.end(), {255, uint8_t(glyph(x, y))});
    const uint32_t kLuminanceAlpha = 0x190A;
    c->SLTOpenTrace(Write("atlas.xqft", {W(kBindTexture, {kTexture2D, 5}),
                                         TexImage(kTexture2D, 0, kLuminanceAlpha, n, n, kUbyte, {}),
                                         TexSubImage(kTexture2D, 0, 0, 0, n, n, kLuminanceAlpha, kUbyte, texels),
                                         SwapBuffers(1)}));
    auto* list = Find<CTextureListWidget>();
    QTreeWidgetItem* item = list->Tree()->topLevelItem(0);
    ASSERT_NE(item, nullptr);
    Q_EMIT list->Tree()->itemClicked(item, 0);
    auto* alphaBox = textures->AlphaBox();
    ASSERT_TRUE(alphaBox->isEnabled()) << "the texture carries alpha";
    EXPECT_EQ(alphaBox->currentText(), "RGB+Alpha");
    auto checker = [](int x, int y) {
        return ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 0 ? QColor(kCheckerLight) : QColor(kCheckerDark);
    };
    struct SChoice {
        const char* name;
        std::function<QColor(int, int)> expected;
    } choices[] = {{"RGB+Alpha", [&](int x, int y) { return glyph(x, y) ? QColor(Qt::white) : checker(x, y); }},
                   {"RGB", [](int, int) { return QColor(Qt::white); }},
                   {"Alpha", [&](int x, int y) { return QColor(glyph(x, y), glyph(x, y), glyph(x, y)); }},
                   {"RGB+Alpha", [&](int x, int y) { return glyph(x, y) ? QColor(Qt::white) : checker(x, y); }}};
    for (const SChoice& k : choices) {
        SCOPED_TRACE(k.name);
        alphaBox->setCurrentIndex(alphaBox->findText(k.name));
        const QImage shown = textures->Image().toImage();
        ASSERT_EQ(shown.size(), QSize(n, n));
        int wrong = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                wrong += shown.pixelColor(x, y) != k.expected(x, y);
        EXPECT_EQ(wrong, 0);
        // The list's icon shows the texture the same way.
        const QImage icon = list->Tree()->topLevelItem(0)->icon(0).pixmap(n, n).toImage();
        ASSERT_EQ(icon.size(), QSize(n, n));
        EXPECT_EQ(icon.pixelColor(1, 0), k.expected(1, 0)) << "an icon pixel outside the glyph";
        EXPECT_EQ(icon.pixelColor(3, 3), k.expected(3, 3)) << "an icon pixel of the glyph";
    }
    // A texture without alpha leaves the box off and shows its colour.
    c->SLTOpenTrace(Write("uploads.xqft", UploadsAndShaders()));
    Q_EMIT list->Tree()->itemClicked(list->Tree()->topLevelItem(0), 0);
    EXPECT_TRUE(alphaBox->isEnabled()) << "RGBA carries alpha";
}

TEST_F(DataViewerTest, TexturesComeFromTheListOrTheCallListWithTheirInfoLine)
{
    c->SLTOpenTrace(Write("uploads.xqft", UploadsAndShaders()));
    EXPECT_FALSE(textures->isEnabled());
    auto* list = Find<CTextureListWidget>();
    QTreeWidgetItem* item = list->Tree()->topLevelItem(0);
    ASSERT_NE(item, nullptr);
    Q_EMIT list->Tree()->itemClicked(item, 0);
    EXPECT_TRUE(textures->isEnabled());
    EXPECT_EQ(CurrentTab(), "TexturesViewer");
    // The texture as it came, and shown over the checkerboard through its (opaque) alpha.
    EXPECT_EQ(textures->Source().toImage(), c->GetTextures()->at(0)->thumbnail.toImage());
    EXPECT_EQ(textures->Image().toImage(),
              ShownWithAlpha(c->GetTextures()->at(0)->thumbnail.toImage(), EAlphaShown::Both));
    EXPECT_EQ(textures->Info(), "TextureId:5   4x2   Format:GL_RGBA");
    EXPECT_TRUE(
        textures->Form().m_imageInfo->text().remove(QChar(0x200B)).startsWith("TextureId:5   4x2   Format:GL_RGBA "));

    // The list's pixmap is shown, not the record's.
    QPixmap other(3, 3);
    other.fill(Qt::green);
    dock->Tabs()->setCurrentIndex(2);
    textures->UpdateView(2, &other);
    EXPECT_EQ(textures->Image().toImage(), other.toImage());
    EXPECT_EQ(CurrentTab(), "TexturesViewer");

    // The call list asks by call number: the texture just after that upload.
    Q_EMIT callList->SIGRequestShowImage(2);
    EXPECT_EQ(textures->Source().toImage(), c->GetTextures()->at(0)->thumbnail.toImage());
    // A call that shows no texture: nothing, not the texture of the call asked for before.
    Q_EMIT callList->SIGRequestShowImage(5);
    EXPECT_EQ(textures->Info(), "");
    EXPECT_TRUE(textures->Image().isNull());
}

// Textures of a few texels: the list's icons are them scaled up to the icons' size by whole texels
// without smoothing, and a texture with alpha shows the checkerboard in the viewer and in its icon
// (squares of 8 texels over a 4 x 4 texture were one light square: its alpha read as grey).
TEST_F(DataViewerTest, SmallTexturesShowTheirTexelsAndTheCheckerboard)
{
    const uint32_t kLuminanceAlpha = 0x190A, kRgb = 0x1907;
    std::vector<uint8_t> rgba3x2;
    for (int i = 0; i < 6; ++i)
        rgba3x2.insert(rgba3x2.end(), {uint8_t(40 * i), uint8_t(255 - 40 * i), 77, 255});
    std::vector<uint8_t> clear4x4;  // white of no alpha throughout
    for (int i = 0; i < 16; ++i)
        clear4x4.insert(clear4x4.end(), {255, 0});
    c->SLTOpenTrace(Write("small.xqft", {W(kBindTexture, {kTexture2D, 1}),
                                         TexImage(kTexture2D, 0, kRgb, 1, 1, kUbyte, {250, 10, 20}),
                                         W(kBindTexture, {kTexture2D, 2}),
                                         TexImage(kTexture2D, 0, kLuminanceAlpha, 4, 4, kUbyte, clear4x4),
                                         W(kBindTexture, {kTexture2D, 3}),
                                         TexImage(kTexture2D, 0, kRgba, 3, 2, kUbyte, rgba3x2),
                                         SwapBuffers(1)}));
    auto* list = Find<CTextureListWidget>();
    ASSERT_EQ(list->Tree()->topLevelItemCount(), 3);
    const QColor light(kCheckerLight), dark(kCheckerDark);
    auto texel3x2 = [&](int x, int y) {
        const uint8_t* t = rgba3x2.data() + (y * 3 + x) * 4;
        return QColor(t[0], t[1], t[2]);
    };
    struct SCase
    {
        const char* what;
        QSize texture, icon;
        // The colour the viewer shows at a texel, and the icon at a pixel.
        std::function<QColor(int, int)> shown, iconShown;
    } cases[] = {
        {"1x1: one colour over the whole icon", {1, 1}, {16, 16}, [](int, int) { return QColor(250, 10, 20); },
         [](int, int) { return QColor(250, 10, 20); }},
        {"4x4 of no alpha: the checkerboard in squares of 2 texels, and of 8 icon pixels", {4, 4}, {16, 16},
         [&](int x, int y) { return (x / 2 + y / 2) % 2 ? dark : light; },
         [&](int x, int y) { return (x / 8 + y / 8) % 2 ? dark : light; }},
        {"3x2: each texel a block of 5 x 5 icon pixels", {3, 2}, {15, 10}, texel3x2,
         [&](int x, int y) { return texel3x2(x / 5, y / 5); }},
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const SCase& k = cases[i];
        SCOPED_TRACE(k.what);
        QTreeWidgetItem* item = list->Tree()->topLevelItem(i);
        Q_EMIT list->Tree()->itemClicked(item, 0);
        const QImage shown = textures->Image().toImage();
        ASSERT_EQ(shown.size(), k.texture);
        const QImage icon = item->icon(0).pixmap(QSize(16, 16)).toImage();
        ASSERT_EQ(icon.size(), k.icon);
        int wrong = 0;
        for (int y = 0; y < k.texture.height(); ++y)
            for (int x = 0; x < k.texture.width(); ++x)
                wrong += shown.pixelColor(x, y) != k.shown(x, y);
        EXPECT_EQ(wrong, 0) << "texels shown otherwise";
        wrong = 0;
        for (int y = 0; y < k.icon.height(); ++y)
            for (int x = 0; x < k.icon.width(); ++x)
                wrong += icon.pixelColor(x, y) != k.iconShown(x, y);
        EXPECT_EQ(wrong, 0) << "icon pixels shown otherwise";
    }
}

// Two contexts that share nothing, both naming a texture 1: the list shows two textures (not the
// second as a level of the first), each viewed with its own texels.
TEST_F(DataViewerTest, TexturesOfContextsThatShareNothingAreListedApart)
{
    const std::string path = TempPath("two-contexts.xqft");
    Generate("from-log " + SourceDir() + "/tests/app/two-unshared-contexts.log " + path);
    c->SLTOpenTrace(QString::fromStdString(path));
    auto* list = Find<CTextureListWidget>();
    ASSERT_EQ(list->Tree()->topLevelItemCount(), 2);
    const std::pair<QColor, QColor> texels[] = {{Qt::red, Qt::green}, {Qt::blue, Qt::yellow}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QTreeWidgetItem* item = list->Tree()->topLevelItem(i);
        EXPECT_EQ(item->text(0), "Texture: 1001");
        Q_EMIT list->Tree()->itemClicked(item, 0);
        const QImage shown = textures->Source().toImage();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixelColor(0, 0), texels[i].first);
        EXPECT_EQ(shown.pixelColor(i ? 1 : 0, i ? 0 : 1), texels[i].second);
    }
}

// A cube map's face, asked for by the list (the texture's item, a face's item) or by the call list
// (an upload, a bind): the info line names the face as the list does; a 2D texture's names none.
TEST_F(DataViewerTest, TheInfoLineOfACubeMapFaceNamesTheFace)
{
    const uint32_t kCubeMap = 0x8513, kPositiveX = 0x8515, kNegativeY = 0x8518;
    c->SLTOpenTrace(Write("cube.xqft", {W(kBindTexture, {kCubeMap, 4}),                                        // 1
                                        TexImage(kPositiveX, 0, kRgba, 2, 2, kUbyte, std::vector<uint8_t>(16, 9)),  // 2
                                        TexImage(kNegativeY, 0, kRgba, 2, 2, kUbyte, std::vector<uint8_t>(16, 7)),  // 3
                                        W(kBindTexture, {kCubeMap, 4}),                                        // 4
                                        W(kBindTexture, {kTexture2D, 5}),                                      // 5
                                        TexImage(kTexture2D, 0, kRgba, 1, 1, kUbyte, {1, 2, 3, 4}),            // 6
                                        SwapBuffers(1)}));
    auto* list = Find<CTextureListWidget>();
    ASSERT_EQ(list->Tree()->topLevelItemCount(), 2);
    QTreeWidgetItem* cube = list->Tree()->topLevelItem(0);
    QTreeWidgetItem* face = nullptr;
    for (int i = 0; i < cube->childCount(); ++i)
        if (cube->child(i)->text(0) == "Level: 0, face -Y")
            face = cube->child(i);
    ASSERT_NE(face, nullptr);
    struct SCase
    {
        const char* what;
        std::function<void()> ask;
        QString info;
    } cases[] = {
        {"the texture's item", [&] { Q_EMIT list->Tree()->itemClicked(cube, 0); }, "TextureId:4 face +X   2x2   Format:GL_RGBA"},
        {"a face's item", [&] { Q_EMIT list->Tree()->itemClicked(face, 0); }, "TextureId:4 face -Y   2x2   Format:GL_RGBA"},
        {"an upload of the call list", [&] { Q_EMIT callList->SIGRequestShowImage(3); }, "TextureId:4 face -Y   2x2   Format:GL_RGBA"},
        {"a bind: its first face", [&] { Q_EMIT callList->SIGRequestShowImage(4); }, "TextureId:4 face +X   2x2   Format:GL_RGBA"},
        {"a 2D texture", [&] { Q_EMIT list->Tree()->itemClicked(list->Tree()->topLevelItem(1), 0); }, "TextureId:5   1x1   Format:GL_RGBA"},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.what);
        k.ask();
        EXPECT_EQ(textures->Info(), k.info);
    }
}

// Texture 1 made without data, filled row by row, then specified again at another size.
std::vector<SCall> FilledThenRespecified()
{
    auto texels = [](int n, const std::vector<uint8_t>& rgba) {
        std::vector<uint8_t> out(size_t(n) * rgba.size());
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = rgba[i % rgba.size()];
        return out;
    };
    return {W(kBindTexture, {kTexture2D, 1}),                                                    // 1
            TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, {}),                                    // 2
            TexSubImage(kTexture2D, 0, 0, 0, 2, 1, kRgba, kUbyte, texels(2, {255, 0, 0, 255})),  // 3
            TexSubImage(kTexture2D, 0, 0, 1, 2, 1, kRgba, kUbyte, texels(2, {0, 255, 0, 255})),  // 4
            TexImage(kTexture2D, 0, kRgba, 4, 4, kUbyte, texels(16, {0, 0, 255, 255})),          // 5
            SwapBuffers(1)};
}

TEST_F(DataViewerTest, TheCallListShowsATextureAsItStandsAtTheCall)
{
    c->SLTOpenTrace(Write("filled.xqft", FilledThenRespecified()));
    auto shownAt = [&](int x, int y) { return textures->Image().toImage().pixelColor(x, y); };
    // The texture list: the first upload with the updates made while it was in force.
    auto* list = Find<CTextureListWidget>();
    ASSERT_EQ(list->Tree()->topLevelItemCount(), 1);
    Q_EMIT list->Tree()->itemClicked(list->Tree()->topLevelItem(0), 0);
    EXPECT_EQ(textures->Info(), "TextureId:1   2x2   Format:GL_RGBA");
    EXPECT_EQ(shownAt(1, 0), QColor(255, 0, 0));
    EXPECT_EQ(shownAt(1, 1), QColor(0, 255, 0));

    // The call list: the texture just after each call.
    Q_EMIT callList->SIGRequestShowImage(3);
    EXPECT_EQ(textures->Info(), "TextureId:1   2x2   Format:GL_RGBA");
    EXPECT_EQ(shownAt(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(shownAt(0, 1), QColor(0, 0, 0)) << "not written yet";
    Q_EMIT callList->SIGRequestShowImage(5);
    EXPECT_EQ(textures->Info(), "TextureId:1   4x4   Format:GL_RGBA");
    EXPECT_EQ(textures->Image().size(), QSize(4, 4));
    EXPECT_EQ(shownAt(3, 3), QColor(0, 0, 255));
    Q_EMIT callList->SIGRequestShowImage(4);
    EXPECT_EQ(textures->Info(), "TextureId:1   2x2   Format:GL_RGBA") << "the name's later image does not show here";
    EXPECT_EQ(shownAt(0, 1), QColor(0, 255, 0));
    // The bind before any upload: the texture has no image yet, and nothing of the call asked for
    // before stays.
    Q_EMIT callList->SIGRequestShowImage(1);
    EXPECT_EQ(textures->Info(), "");
    EXPECT_EQ(textures->Form().m_imageInfo->text(), "No data available");
    EXPECT_TRUE(textures->Image().isNull());
    EXPECT_EQ(textures->Form().cb_zoom->count(), 0);
}

// Texture 5 uploaded with pixels; texture 1 made without pixels, then cleared as a framebuffer's
// colour attachment, and made without pixels again; a parameter call after each.
std::vector<SCall> ParametersAndTexturesWithoutPixels()
{
    std::vector<uint8_t> texels;
    for (int i = 0; i < 4 * 2; ++i)
        texels.insert(texels.end(), {200, 100, 50, 255});
    const uint32_t kFramebuffer = 0x8D40, kMinFilter = 0x2801, kMagFilter = 0x2800, kLinear = 0x2601;
    return {W(kBindTexture, {kTexture2D, 5}),                                    // 1
            TexImage(kTexture2D, 0, kRgba, 4, 2, kUbyte, texels),                // 2
            W(kTexParameteri, {kTexture2D, kMinFilter, kLinear}),                // 3
            W(kBindTexture, {kTexture2D, 1}),                                    // 4
            TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, {}),                    // 5
            W(kTexParameteri, {kTexture2D, kMagFilter, kLinear}),                // 6
            W(kBindFramebuffer, {kFramebuffer, 4}),                              // 7
            W(kFramebufferTexture2D, {kFramebuffer, 0x8CE0, kTexture2D, 1, 0}),  // 8
            W(kClear, {0x4000}),                                                 // 9
            W(kBindFramebuffer, {kFramebuffer, 0}),                              // 10
            W(kTexParameteri, {kTexture2D, kMinFilter, kLinear}),                // 11
            TexImage(kTexture2D, 0, kRgba, 2, 2, kUbyte, {}),                    // 12
            W(kBindTexture, {kTexture2D, 5}),                                    // 13
            W(kTexParameteri, {kTexture2D, kMagFilter, kLinear}),                // 14
            SwapBuffers(1)};
}

const QString kTexture5 = "TextureId:5   4x2   Format:GL_RGBA", kTexture1 = "TextureId:1   2x2   Format:GL_RGBA";

// A parameter call shows the texture bound to its target then, as a bind does.
TEST_F(DataViewerTest, ATextureParameterCallShowsTheTextureItActsOn)
{
    c->SLTOpenTrace(Write("parameters.xqft", ParametersAndTexturesWithoutPixels()));
    for (const auto& [call, info] : {std::pair{3, kTexture5}, {6, kTexture1}, {11, kTexture1}, {14, kTexture5}}) {
        SCOPED_TRACE("call " + std::to_string(call));
        Q_EMIT callList->SIGRequestShowImage(call);
        EXPECT_EQ(textures->Info(), info);
        if (info == kTexture5) {
            ASSERT_EQ(textures->Image().size(), QSize(4, 2));
            EXPECT_EQ(textures->Image().toImage().pixelColor(3, 1), QColor(200, 100, 50));
        }
    }
}

// A texture the trace holds no pixels for says why in place of a black image, asked for by the
// call list (the level as it stands) or by the texture list (the upload while it was in force).
TEST_F(DataViewerTest, ATextureWithoutPixelsInTheTraceSaysWhy)
{
    c->SLTOpenTrace(Write("parameters.xqft", ParametersAndTexturesWithoutPixels()));
    struct SCase
    {
        int call;
        QString info;
        QString why;  // empty: the texture's pixels show
    } cases[] = {{3, kTexture5, ""},
                 {5, kTexture1, CTextureViewerWidget::kUploadedWithoutPixels},
                 {6, kTexture1, CTextureViewerWidget::kUploadedWithoutPixels},
                 {11, kTexture1, CTextureViewerWidget::kDrawnByGpu},
                 {12, kTexture1, CTextureViewerWidget::kUploadedWithoutPixels}};
    for (const SCase& k : cases) {
        SCOPED_TRACE("call " + std::to_string(k.call));
        Q_EMIT callList->SIGRequestShowImage(k.call);
        EXPECT_EQ(textures->Info(), k.info);
        EXPECT_EQ(textures->Image().isNull(), !k.why.isEmpty());
        EXPECT_EQ(textures->Form().l_imageViewer->text(), k.why);
    }
    // The texture list: texture 1's first upload was drawn over while it was in force, its second
    // was not.
    ASSERT_EQ(c->GetTextures()->size(), 3u);
    const QString listed[] = {"", CTextureViewerWidget::kDrawnByGpu, CTextureViewerWidget::kUploadedWithoutPixels};
    for (int i : {1, 2, 0}) {
        SCOPED_TRACE("upload " + std::to_string(i));
        STextureThumbnail& upload = *c->GetTextures()->at(size_t(i));
        textures->UpdateView(int(upload.callNumber), &upload.thumbnail);  // as the list asks
        EXPECT_EQ(textures->Info(), i ? kTexture1 : kTexture5);
        EXPECT_EQ(textures->Image().isNull(), i != 0);
        EXPECT_EQ(textures->Form().l_imageViewer->text(), listed[i]);
    }
    // The texture list shows each upload as the viewer does: its pixels, or a placeholder with the
    // viewer's line as tool tip, never a black square that would pass for a black texture.
    std::map<int, QTreeWidgetItem*> items;  // by upload call
    for (QTreeWidgetItemIterator it(Find<CTextureListWidget>()->Tree()); *it; ++it)
        if ((*it)->data(0, 100).isValid())
            items[(*it)->data(0, 100).toInt()] = *it;
    for (int i : {0, 1, 2}) {
        SCOPED_TRACE("upload " + std::to_string(i));
        QTreeWidgetItem* item = items[int(c->GetTextures()->at(size_t(i))->callNumber)];
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->toolTip(0), listed[i]);
        ASSERT_FALSE(item->icon(0).isNull()) << "every row has its icon";
        const QImage icon = item->icon(0).pixmap(16, 16).toImage();
        const QColor middle = icon.pixelColor(icon.width() / 2, icon.height() / 2);
        if (i == 0) {
            EXPECT_EQ(middle, QColor(200, 100, 50));
        } else {
            EXPECT_NE(middle, QColor(Qt::black));
        }
    }
}

// The blank columns left and right of what the label paints over its background.
std::pair<int, int> SideMargins(QLabel* label)
{
    const QImage painted = label->grab().toImage();
    const QColor background = label->palette().color(QPalette::Window);
    int left = painted.width(), right = -1;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (painted.pixelColor(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, painted.width() - 1 - right};
}

// A frame image narrower than the view, and the line said in place of a texture's pixels, sit in
// the middle of the view, as much room left of them as right.
TEST_F(DataViewerTest, AnImageOrTheLineInPlaceOfItSitsInTheMiddleOfTheView)
{
    window->resize(1200, 900);
    window->show();
    const QString tall = QString::fromStdString(TempPath("tall.xqft"));
    Generate(("egl-frames " + tall + " --image 16x32 --frame-image 1 --frames 2").toStdString());
    struct SCase
    {
        const char* what;
        std::function<void()> show;
        GenericImageViewer* viewer;
    } cases[] = {
        {"a frame image higher than wide",
         [&] {
             c->SLTOpenTrace(tall);
             dock->Tabs()->setCurrentWidget(frames);
             QTest::qWait(50);  // painted: the viewer knows its view
             c->SLTRequestUpdateFrame(2);
         },
         frames},
        {"a texture drawn by the GPU",
         [&] {
             c->SLTOpenTrace(Write("parameters.xqft", ParametersAndTexturesWithoutPixels()));
             Q_EMIT callList->SIGRequestShowImage(11);
         },
         textures},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.what);
        k.show();
        QTest::qWait(50);
        const auto [left, right] = SideMargins(k.viewer->Form().l_imageViewer);
        EXPECT_GT(left, 20);
        EXPECT_NEAR(left, right, 1);
    }
}

TEST_F(DataViewerTest, AShaderRequestShowsTheRecordedSourceReadOnly)
{
    c->SLTOpenTrace(Write("uploads.xqft", UploadsAndShaders()));
    QPlainTextEdit* text = shaders->Editor()->GetTextEdit();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(shaders->Caption()->text(), "No data available");
    Q_EMIT callList->SIGViewShaderRequest(4);
    EXPECT_EQ(CurrentTab(), "Shaders");
    // The long text of the call's source strings: what the shader export writes for it.
    const std::string folder = TempPath("shaders");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(ExportShaders(c->GetTrace(), *c->GetStatistics()->GetShaderSources(), CXQFTString(folder.c_str()),
                              nullptr));
    std::ifstream exported(folder + "/XQFTraceShader_Shader9.fsh", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(exported)), std::istreambuf_iterator<char>());
    EXPECT_NE(expected.find("void main()"), std::string::npos);
    EXPECT_NE(expected.find("{ gl_FragColor = vec4(1.0); }"), std::string::npos);
    EXPECT_EQ(text->toPlainText().toStdString(), expected);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(shaders->Caption()->text(), "IdCall: 4  ShaderId: 9");

    // Anything but a shader source changes nothing: call 0, another call, a call past the trace.
    dock->Tabs()->setCurrentIndex(0);
    for (int call : {0, 5, 99, -3})
        Q_EMIT callList->SIGViewShaderRequest(call);
    EXPECT_EQ(CurrentTab(), "TexturesViewer");
    EXPECT_EQ(shaders->Caption()->text(), "IdCall: 4  ShaderId: 9");

    // After a failed open there are no statistics to look the call up in.
    prompts->answer = QMessageBox::Ok;
    c->SLTOpenTrace(TracePath("badmagic.xqft"));
    ASSERT_EQ(c->GetStatistics(), nullptr);
    Q_EMIT callList->SIGViewShaderRequest(4);
    EXPECT_EQ(CurrentTab(), "TexturesViewer");
}

} // namespace
