// A HEIC file declares sizes the decoder allocates before the picture's own bound could see them: the
// image's 'ispe' and the canvas of a grid or an overlay. Files made by heif-enc, then given hostile
// declarations, must be refused before anything that size is allocated.
#include "clientkit/pictures/decoded_picture.hpp"
#include "clientkit/pictures/heif_canvas.hpp"
#include "clientkit/tests/pictures/image_tools.hpp"

#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace velmorin {
namespace {

using testing::readFixture;
using testing::runTool;
using testing::sharedFixtureFolder;

// A 64 × 48 HEIC from heif-enc: a grid of one 64 × 64 tile, its canvas in the 'idat' box.
QByteArray smallHeic() {
    const QString png = sharedFixtureFolder().filePath("bounds.png");
    const QString heic = sharedFixtureFolder().filePath("bounds.heic");
    runTool("convert", {"-size", "64x48", "gradient:red-blue", png});
    runTool("heif-enc", {"-q", "30", png, "-o", heic});
    return readFixture(heic);
}

void putBig16(QByteArray& bytes, qsizetype at, quint16 value) {
    qToBigEndian(value, bytes.data() + at);
}
void putBig32(QByteArray& bytes, qsizetype at, quint32 value) {
    qToBigEndian(value, bytes.data() + at);
}

// The file with other declarations: the grid's canvas (16-bit fields after version, flags, rows and
// columns) and the grid's own 'ispe' (the one that says 64 × 48).
QByteArray declaring(QByteArray heic, quint16 canvasWidth, quint16 canvasHeight, quint32 ispeWidth,
                     quint32 ispeHeight) {
    const qsizetype idat = heic.indexOf("idat");
    putBig16(heic, idat + 4 + 4, canvasWidth);
    putBig16(heic, idat + 4 + 6, canvasHeight);
    for (qsizetype ispe = heic.indexOf("ispe"); ispe >= 0; ispe = heic.indexOf("ispe", ispe + 1)) {
        if (qFromBigEndian<quint32>(heic.constData() + ispe + 8) == 64 &&
            qFromBigEndian<quint32>(heic.constData() + ispe + 12) == 48) {
            putBig32(heic, ispe + 8, ispeWidth);
            putBig32(heic, ispe + 12, ispeHeight);
        }
    }
    return heic;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(HeicBounds, DeclaredSizesBeyondTheAllocationLimitAreRefusedBeforeTheDecoderAllocates) {
    const QByteArray heic = smallHeic();
    ASSERT_EQ(HeifCanvas::largestDerived(heic.toStdString()), 64U * 48U);
    const auto picture = DecodedPicture::decode(PictureSource::bytes(heic));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->first().size(), QSize(64, 48));

    struct Case {
        const char* what;
        quint16 canvasWidth, canvasHeight;
        quint32 ispeWidth, ispeHeight;
    };
    // Each would take the decoder a gigabyte or more: 12 bytes a pixel while it works.
    const Case cases[] = {
        {"a canvas with a side past the decoder's limit", 30000, 30000, 64, 48},
        {"a canvas within that limit but far beyond a small declared image", 12000, 12000, 64, 48},
        {"a small canvas under a huge declared image", 64, 48, 12000, 12000},
    };
    for (const Case& hostile : cases) {
        const long before = peakKilobytes();
        const QByteArray bytes =
            declaring(heic, hostile.canvasWidth, hostile.canvasHeight, hostile.ispeWidth, hostile.ispeHeight);
        EXPECT_FALSE(DecodedPicture::decode(PictureSource::bytes(bytes))) << hostile.what;
        EXPECT_LT(peakKilobytes() - before, 200 * 1024) << hostile.what;
    }
}

} // namespace
} // namespace velmorin
