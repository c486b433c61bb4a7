/*
 * Plays a sound on the system's default audio output and returns without waiting for it to end. A
 * sound held as bytes has its WAV header read here and its samples fed to a sink; one held as a
 * path goes to a media player. Each playback is its own heap object that deletes itself when it
 * ends or fails, so sounds can overlap and no handle is kept. Signals drive that clean-up, so the
 * calling thread needs a running event loop.
 */
#include "app/platform/sound_output.hpp"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <cstdint>

namespace velmorin {
namespace {

// Reads a little-endian number by starting at its last byte: 44 AC 00 00 (hex) becomes 0xAC44, a
// sample rate of 44100. The caller must make sure that `at + width` lies within the bytes.
uint32_t le(const QByteArray& bytes, qsizetype at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

// The synthesised sounds are always the renderer's own 44-byte header and 16-bit mono samples.
constexpr qsizetype wavHeader = 44;

void playSamples(const QAudioDevice& device, const QByteArray& wav, double volume) {
    if (wav.size() < wavHeader) {
        return;
    }
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(le(wav, 24, 4)));
    format.setChannelCount(static_cast<int>(le(wav, 22, 2)));
    format.setSampleFormat(QAudioFormat::Int16);
    auto* sink = new QAudioSink(device, format);
    // The sink reads from this buffer for as long as it plays, so the buffer is its child and goes
    // when the sink does.
    auto* buffer = new QBuffer(sink);
    buffer->setData(wav.mid(wavHeader));
    buffer->open(QIODevice::ReadOnly);
    sink->setVolume(static_cast<float>(volume));
    // A sink turns idle once the buffer has run out, which is the normal end of a sound.
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState) {
            sink->deleteLater();
        }
    });
    sink->start(buffer);
    if (sink->error() != QAudio::NoError) {
        sink->deleteLater();
    }
}

void playFile(const QAudioDevice& device, const QString& path, double volume) {
    auto* player = new QMediaPlayer;
    auto* output = new QAudioOutput(device, player);
    output->setVolume(static_cast<float>(volume));
    player->setAudioOutput(output);
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                     [player](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) {
                             player->deleteLater();
                         }
                     });
    // An error may come along with InvalidMedia; asking twice for the deletion still deletes once.
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, [player] { player->deleteLater(); });
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
}

class DesktopSoundOutput : public SoundOutput {
public:
    void play(const PlayableSound& playable) override {
        // Looked up for each sound, so a changed default device counts from the next one on.
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            return;
        }
        if (const auto* wav = std::get_if<QByteArray>(&playable.sound->source)) {
            playSamples(device, *wav, playable.volume);
        } else {
            playFile(device, std::get<QString>(playable.sound->source), playable.volume);
        }
    }
};

} // namespace

std::unique_ptr<SoundOutput> makeDesktopSoundOutput() {
    return std::make_unique<DesktopSoundOutput>();
}

} // namespace velmorin
