// The statement's typed column reads are the row's: one reading of each type
// for the scans and for everybody else.
#include "storage/SQLiteRow.h"

bool SQLiteStatement::ReadID(int column, std::int32_t& id) const {
    return SQLiteRow(*this).ReadID(column, id);
}

bool SQLiteStatement::ReadNumber(int column, double& number) const {
    return SQLiteRow(*this).ReadNumber(column, number);
}

long long SQLiteStatement::ReadInteger(int column) const {
    return SQLiteRow(*this).ReadInteger(column);
}

bool SQLiteStatement::IsNull(int column) const {
    return SQLiteRow(*this).TypeOf(column) == Type::Null;
}

SQLiteStatement::Type SQLiteStatement::TypeOf(int column) const {
    return SQLiteRow(*this).TypeOf(column);
}

const unsigned char* SQLiteStatement::ReadText(int column, size_t& length) const {
    return SQLiteRow(*this).ReadText(column, length);
}
