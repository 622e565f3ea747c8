// The program's message box and its message log.
#pragma once
#include <QString>

// Message kinds of ExibeMensagem.
namespace TipoMensagem {
constexpr int Erro = 0;                  // error icon, OK; written to the message log
constexpr int Aviso = 1;                 // warning icon, OK
constexpr int Informacao = 2;            // information icon, OK
constexpr int Pergunta = 3;              // question icon, Yes and No
constexpr int PerguntaCancelar = 4;      // question icon, Yes, No and Cancel
constexpr int Confirmacao = 5;           // question icon, OK and Cancel
} // namespace TipoMensagem

// The longest text the message box shows (and the log keeps).
constexpr int TamanhoMaximoMensagem = 4096;

// Shows the text (cut to 4096 characters) with the caption; the kind chooses icon and
// buttons (any kind outside 0..5 shows as an error and is not logged). Returns the button
// pressed: 1 OK, 2 Cancel, 6 Yes, 7 No. Kind 0 also writes the text, the caption and the
// detail to the message log.
int ExibeMensagem(const QString &texto, const QString &titulo, int tipo, const QString &detalhe = QString());
// Kind 0 with the caption "Erro": the text, a blank line, "*** Mensagem original:" and the
// engine's message.
int ExibeErroOriginal(const QString &texto, const QString &mensagemOriginal);
// Appends one entry to the message log: an empty line, "date time-caption-detail" and the
// text. A failed write is ignored.
void GravaLogErro(const QString &texto, const QString &titulo, const QString &detalhe);
// The message log: the program file's name with ".LOG" in the user's temporary folder.
QString ArquivoLogErro();
