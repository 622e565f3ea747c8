/*
 * Gathers the tax model's validation messages in one process-wide collector. AddError creates it
 * on demand, so setters can report before a calculation exists. A calculation begins with
 * DiscardPreviousCalculation and ends with MarkCalculationEnd; the mark is a plain count, so it
 * holds only while new messages are appended behind the old ones.
 */
#include "pricing/ljuimpostosvalidacao.h"
#include <QString>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
TImpostosValidacao *instance = nullptr;
}

TImpostosValidacao::TImpostosValidacao() : Mensagens(std::make_unique<TMensagemValidacaoList>()) {}

TImpostosValidacao::~TImpostosValidacao() = default;

TImpostosValidacao *TImpostosValidacao::Create()
{
    if (!instance)
        instance = new TImpostosValidacao;
    return instance;
}

TImpostosValidacao *TImpostosValidacao::Instance()
{
    return instance;
}

void TImpostosValidacao::Destroy()
{
    delete instance;
    instance = nullptr;
}

void TImpostosValidacao::Inicializa()
{
    Mensagens = std::make_unique<TMensagemValidacaoList>();
    previousCalculation_ = 0;
}

void TImpostosValidacao::Adiciona(quint8 tipo, const QString &origem, const QString &texto)
{
    if (tipo == TMensagemValidacao::Debug)
        return;
    // Mensagens is public and may have been reset from outside, so the list is made again here.
    if (!Mensagens)
        Mensagens = std::make_unique<TMensagemValidacaoList>();
    Mensagens->Adiciona(tipo, origem, texto);
}

QString TImpostosValidacao::Formata(int maximo)
{
    if (!Mensagens)
        return QString();
    return Mensagens->Formata(maximo, false);
}

QString TImpostosValidacao::RotuloItem(int numero)
{
    return u"[ITEM: "_s + QString::number(numero) + u"]"_s;
}

bool TImpostosValidacao::PossuiMensagens() const
{
    return Mensagens && Mensagens->Count() > 0;
}

void TImpostosValidacao::MarkCalculationEnd()
{
    previousCalculation_ = Mensagens ? Mensagens->Count() : 0;
}

void TImpostosValidacao::DiscardPreviousCalculation()
{
    // With 5 messages and a mark of 3, positions 0 to 2 are dropped and 3 and 4 move to the new
    // list.
    if (Mensagens && previousCalculation_ > 0) {
        // The kept messages are numbered again from 1, as in a list that held only them.
        auto kept = std::make_unique<TMensagemValidacaoList>();
        for (int i = previousCalculation_; i < Mensagens->Count(); ++i) {
            const auto *message = static_cast<const TMensagemValidacao *>(Mensagens->Item(i));
            // DataHora is copied over so that a kept message retains its recorded time.
            kept->Adiciona(message->Tipo, message->Origem, message->Mensagem)->DataHora = message->DataHora;
        }
        Mensagens = std::move(kept);
    }
    // Clearing the mark keeps a second call from dropping the messages just kept.
    previousCalculation_ = 0;
}

void TImpostosValidacao::AddError(const QString &texto, const QString &origem)
{
    Create()->Adiciona(TMensagemValidacao::Erro, origem, texto);
}
