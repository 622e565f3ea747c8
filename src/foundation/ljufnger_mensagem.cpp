/*
 * Shows the program's message box and appends error messages to a text log. ExibeMensagem cuts its
 * texts, turns the kind into box flags, waits for the answer and hands kind 0 on to GravaLogErro,
 * which finds its path through ArquivoLogErro. Nothing is held between calls: the log is opened
 * and closed again for each entry.
 */
#include "foundation/ljufnger_mensagem.h"

#include "platform/answerer.h"
#include "platform/folders.h"
#include "platform/sysutils.h"

#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTextStream>

namespace {

int flagsOfKind(int kind)
{
    switch (kind) {
    case TipoMensagem::Aviso: return mb::ICONWARNING + mb::OK;
    case TipoMensagem::Informacao: return mb::ICONINFORMATION + mb::OK;
    case TipoMensagem::Pergunta: return mb::ICONQUESTION + mb::YESNO;
    case TipoMensagem::PerguntaCancelar: return mb::ICONQUESTION + mb::YESNOCANCEL;
    case TipoMensagem::Confirmacao: return mb::ICONQUESTION + mb::OKCANCEL;
    default: return mb::ICONERROR + mb::OK;
    }
}

} // namespace

QString ArquivoLogErro()
{
    // An empty path means there is no log; GravaLogErro then returns without writing. The name is
    // joined straight to the folder, so the folder text has to end with its separator.
    const QString folder = UserTemporaryFolder();
    if (folder.isEmpty())
        return QString();
    return folder + ChangeFileExtension(ProgramFileName(), QStringLiteral(".LOG"));
}

void GravaLogErro(const QString &texto, const QString &titulo, const QString &detalhe)
{
    // A log that cannot be written must not turn a message into a new error.
    try {
        const QString path = ArquivoLogErro();
        if (path.isEmpty())
            return;
        QFile file(path);
        // Append keeps the earlier entries, and Text writes each line feed as the platform's line
        // end.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
        const FormatSettingsData &fs = FormatSettings();
        const QString when = QDateTime::currentDateTime().toString(fs.ShortDateFormat + QLatin1Char(' ')
                                                                   + fs.LongTimeFormat);
        QTextStream out(&file);
        out << '\n' << when << '-' << titulo << '-' << detalhe << '\n' << texto << '\n';
        out.flush();
        file.close();
    } catch (...) {
    }
}

int ExibeMensagem(const QString &texto, const QString &titulo, int tipo, const QString &detalhe)
{
    // Cut before the box is shown, so box and log hold the same text.
    const QString text = texto.left(TamanhoMaximoMensagem);
    const QString caption = titulo.left(TamanhoMaximoMensagem);
    const int answer = ShowMessageBox(text, caption, flagsOfKind(tipo));
    // The test is on the kind, not on the icon, and the entry is written after the user has
    // answered.
    if (tipo == TipoMensagem::Erro)
        GravaLogErro(text, caption, detalhe);
    return answer;
}

int ExibeErroOriginal(const QString &texto, const QString &mensagemOriginal)
{
    // The joined text is what gets cut, so a very long first part leaves less room for the
    // engine's message.
    return ExibeMensagem(texto + QStringLiteral("\n\n*** Mensagem original:\n") + mensagemOriginal,
                         QStringLiteral("Erro"), TipoMensagem::Erro);
}
