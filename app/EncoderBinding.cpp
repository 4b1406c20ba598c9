/*
 * Binds the card encoder to this system at start-up. The encoder type is read first, and one type
 * skips the rest. Otherwise, if the settings already hold a system password, that password is
 * written to the encoder. If they hold none, the encoder's own password is read, shown to the
 * operator and saved to the profile file, so later starts take the first path.
 */
#include "app/EncoderBinding.h"

#include "app/Login.h"
#include "app/MainForm.h"
#include "lock/Encoder.h"
#include "lock/Identifiers.h"
#include "store/AppState.h"
#include "store/Paths.h"
#include "store/ProfileFile.h"
#include "store/Settings.h"
#include "ui/CardPrompts.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"

#include <array>

void EncoderRegister(TMainForm *form)
{
    // The array starts zeroed and the call's status is ignored. Only the first word, the encoder
    // type, is kept on the form.
    std::array<int16_t, 9> parameter {};
    (void)Encoder::GetParameter(parameter.data());
    form->EncoderType = parameter[0];
    // Type 11 skips the binding entirely.
    if (form->EncoderType == 11)
        return;

    const QString title = QString::fromUtf8(ApplicationTitle);
    if (!SystemSettings.Pass.isEmpty()) {
        std::optional<std::array<int16_t, 4>> words = systemPasswordWords(SystemSettings.Pass);
        if (!words) {
            prompts().warning(form, title, QString::fromUtf8("系统密码格式错误，发卡机未绑定！"));
            return;
        }
        const int16_t result = Encoder::SystemInitialization(words->data());
        if (result == Encoder::ForeignEncoder) {
            prompts().message(form, QMessageBox::NoIcon, title, QString::fromUtf8("非本系统的发卡机！"),
                QMessageBox::Ok, QMessageBox::Ok);
            // Ending is only requested at this point; the function still runs on to its return.
            requestProgramEnd();
        }
        if (result != Encoder::Success)
            ShowEncoderMessage(result);
        return;
    }

    std::array<int16_t, 33> password {};
    const int16_t result = Encoder::ReadSystemPas(password.data());
    if (result != Encoder::Success) {
        ShowEncoderMessage(result);
        return;
    }
    // The password read from the encoder becomes both the shown text and the setting, so the next
    // start goes through the branch above.
    const QString text = systemPasswordText(password.data());
    prompts().message(form, QMessageBox::NoIcon, title, text, QMessageBox::Ok, QMessageBox::Ok);
    SystemSettings.Pass = text;
    ProfileFile profile(Paths::profilePath());
    profile.writeString(QStringLiteral("SystemInfo"), QStringLiteral("Pass"), text);
    if (!profile.save())
        showError(profile.errorString());
}
