/*
 * Checks that WavFloat32Writer, fed samples in blocks through append, produces the same bytes as
 * WavFile::float32Bytes and that its file exists only after finish. A writer destroyed without
 * finish leaves no file.
 */
#include "voice/WavFloat32Writer.h"

#include "core/Files.h"
#include "voice/WavFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace tovaro;

TEST(WavFloat32Writer, BlocksOfAnySizeMakeTheFileWavFileWritesInOnePiece)
{
    test::TempDir dir;
    WavFile wav{8000, 2, {}};
    // Every third sample is doubled and negated, so values outside [-1, 1] must pass through
    // unchanged, as must the negative zero and NaN added after.
    for (int i = 0; i < 10001; ++i) wav.samples.push_back(std::sin(i * 0.01f) * (i % 3 ? 1.0f : -2.0f));
    wav.samples.push_back(-0.0f);
    wav.samples.push_back(std::nanf(""));

    // 100000 exceeds the 10003 samples, so that pass appends everything at once; 7 leaves a short
    // final block.
    for (size_t block : {1u, 7u, 4096u, 100000u}) {
        const auto path = dir / ("out-" + std::to_string(block) + ".wav");
        std::string error;
        auto writer = WavFloat32Writer::create(path, wav.sampleRate, wav.channels, &error);
        ASSERT_TRUE(writer) << error;
        for (size_t at = 0; at < wav.samples.size(); at += block) {
            ASSERT_TRUE(writer->append(std::span(wav.samples).subspan(at, std::min(block, wav.samples.size() - at))));
        }
        EXPECT_FALSE(std::filesystem::exists(path)); // appears only when finished
        EXPECT_EQ(writer->sampleCount(), wav.samples.size());
        ASSERT_TRUE(writer->finish(&error)) << error;
        EXPECT_TRUE(files::read(path) == wav.float32Bytes()) << block;
    }
}

TEST(WavFloat32Writer, NoSamplesMakeAnEmptyFileAndAnUnfinishedWriterLeavesNothing)
{
    test::TempDir dir;
    auto empty = WavFloat32Writer::create(dir / "empty.wav", 16000, 1);
    ASSERT_TRUE(empty);
    ASSERT_TRUE(empty->finish());
    EXPECT_EQ(files::read(dir / "empty.wav"), (WavFile{16000, 1, {}}.float32Bytes()));

    {
        auto dropped = WavFloat32Writer::create(dir / "dropped.wav", 16000, 1);
        ASSERT_TRUE(dropped);
        EXPECT_TRUE(dropped->append(std::vector<float>(100, 0.5f)));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "dropped.wav"));
    // Only the finished file remains, so the dropped writer left nothing behind.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"empty.wav"});

    std::string error;
    // A missing folder fails already at create.
    EXPECT_FALSE(WavFloat32Writer::create(dir / "no-such-folder" / "x.wav", 16000, 1, &error));
    EXPECT_NE(error.find("cannot write the file"), std::string::npos) << error;
}
