#pragma once

#include <QTimer>
#include <QWidget>

// The "ServerConnect" animation of the connecting window: a dot travelling on an arc from a
// computer to the server, drawn frame by frame. Plays from frame 0 to StopFrame and starts
// over for as long as it is active.
class TConnectAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int StopFrame = 45;
    static constexpr int FrameIntervalMs = 50;

    explicit TConnectAnimation(QWidget* parent = nullptr);
    ~TConnectAnimation() override;

    // The name the animation goes by.
    static QString ResourceName();
    int Frame() const { return FFrame; }
    bool Active() const { return FTimer.isActive(); }
    // Starts from frame 0.
    void Play();
    void Stop();
    // One step forward; after StopFrame comes frame 0.
    void NextFrame();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawComputer(QPainter& painter, const QRectF& box) const;
    void DrawServer(QPainter& painter, const QRectF& box) const;
    void DrawDot(QPainter& painter, const QPointF& from, const QPointF& to) const;

    QTimer FTimer;
    int FFrame = 0;
};
