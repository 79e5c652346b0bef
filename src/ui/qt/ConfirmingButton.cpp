/*
 * Gives a button a two-click confirmation. requireConfirmation attaches a Confirmation as a child
 * of the button. On the first click it shows the question and starts a single-shot timer; a second
 * click while the timer runs restores the title and calls onConfirmed; a timeout restores the
 * title.
 */
#include "ui/qt/ConfirmingButton.h"

#include "ui/kit/VeltaGlassButton.h"

#include <QTimer>

namespace tovaro {

namespace {

// The button's state between its two clicks; a child of the button, so it goes with it.
class Confirmation final : public QObject {
public:
    Confirmation(VeltaGlassButton* button, const QString& question, std::function<void()> onConfirmed, int windowMs)
        : QObject(button)
        , button_(button)
        , title_(button->text())
        , question_(question)
        , onConfirmed_(std::move(onConfirmed))
    {
        timer_.setSingleShot(true);
        timer_.setInterval(windowMs);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { disarm(); });
        QObject::connect(button, &QAbstractButton::clicked, this, [this] { clicked(); });
    }

private:
    void clicked()
    {
        // A running timer is what marks the button as armed.
        if (!timer_.isActive()) {
            button_->setTitle(question_);
            timer_.start();
            return;
        }
        // Disarms before the callback, so the callback sees the original title and any later click
        // starts a fresh confirmation.
        disarm();
        if (onConfirmed_) onConfirmed_();
    }

    void disarm()
    {
        timer_.stop();
        button_->setTitle(title_);
    }

    VeltaGlassButton* button_;
    QString title_;
    QString question_;
    std::function<void()> onConfirmed_;
    QTimer timer_;
};

} // namespace

void requireConfirmation(
    VeltaGlassButton* button, const QString& question, std::function<void()> onConfirmed, int windowMs)
{
    // The button, as parent, owns and deletes this object; no pointer is kept here.
    new Confirmation(button, question, std::move(onConfirmed), windowMs);
}

} // namespace tovaro
