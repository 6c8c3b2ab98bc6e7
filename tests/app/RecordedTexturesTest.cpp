// Textures an application specified without pixels, filled by sub-images and deleted frames later
// (xqft-record's subimage-teardown scene): the texture list, the texture viewer and
// `xqft-dump textures` show each as it stood once filled, the image the viewer shows at the last
// call that filled it.
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "CallQueries.h"
#include "ImageAnalysisFixture.h"
#include "TestPaths.h"
#include "WindowTestSupport.h"
#include "apicall/ApiCall.h"
#include "data/TraceData.h"
#include "dataviewer/TextureViewerWidget.h"
#include "states/TextureListWidget.h"

namespace {

using RecordedTextures = CWindowTest;

// The last sub-image call after the upload at `upload`, before the next full upload.
uint32_t LastFill(CTraceData& trace, uint32_t upload)
{
    uint32_t last = 0;
    for (uint32_t n = upload + 1; n <= trace.GetCallCount(); ++n) {
        const STraceCall* entry = trace.GetCall(n);
        const uint16_t id = entry && entry->call ? entry->call->GetCallId() : 0;
        if (IsImageUpload(id))
            break;
        if (IsTextureUpload(id))
            last = n;
    }
    return last;
}

TEST_F(RecordedTextures, FilledBySubImagesAndDeletedLaterShowAsFilled)
{
    const QString path = analysistest::SceneTrace("subimage-teardown");
    if (path.isEmpty())
        GTEST_SKIP() << "no host OpenGL ES library to record on";
    c->SLTOpenTrace(path);
    CTraceData* trace = c->GetTrace();
    ASSERT_NE(trace, nullptr);
    const auto& textures = *c->GetTextures();
    ASSERT_EQ(textures.size(), 2u);
    auto* list = Find<CTextureListWidget>();
    auto* viewer = Find<CTextureViewerWidget>();
    ASSERT_TRUE(list && viewer);
    ASSERT_EQ(list->Tree()->topLevelItemCount(), 2);

    QTemporaryDir out;
    QProcess dump;
    dump.start(QString::fromStdString(BinaryDir() + "/bin/xqft-dump"), {"textures", path, out.path()});
    ASSERT_TRUE(dump.waitForFinished(60000));
    EXPECT_EQ(dump.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(dump.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);

    // The colour alone: what the other views compare (the start shows alpha over a checkerboard).
    viewer->AlphaBox()->setCurrentIndex(int(EAlphaShown::Rgb));
    for (size_t i = 0; i < textures.size(); ++i) {
        const STextureThumbnail& texture = *textures[i];
        SCOPED_TRACE("upload at call " + std::to_string(texture.callNumber));
        const uint32_t fill = LastFill(*trace, texture.callNumber);
        ASSERT_GT(fill, texture.callNumber);
        STextureThumbnail filled;
        ASSERT_TRUE(c->TextureAtCall(fill, filled));
        const QImage want = filled.thumbnail.toImage().convertToFormat(QImage::Format_RGB888);
        ASSERT_FALSE(want.isNull());
        QSet<QRgb> colours;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                colours.insert(want.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << "not the filled pattern";
        EXPECT_EQ(texture.origin, STextureImage::kFromTrace);
        EXPECT_EQ(texture.thumbnail.toImage().convertToFormat(QImage::Format_RGB888), want) << "the texture list";
        Q_EMIT list->Tree()->itemClicked(list->Tree()->topLevelItem(int(i)), 0);
        EXPECT_EQ(viewer->Image().toImage().convertToFormat(QImage::Format_RGB888), want) << "the texture viewer";

        EXPECT_TRUE(lines[int(i)].endsWith("image=decoded")) << lines[int(i)].toStdString();
        const QImage written(out.filePath(QString::number(texture.callNumber) + ".ppm"));
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB888), want) << "xqft-dump textures";
    }
}

} // namespace
