-- Version 2 to 3, server only: every statement that changes the rooms or the
-- stays announces it on the channel tarvane_rooms once it commits, with the
-- writing session's process id as payload, so that every desk can rebuild its
-- board and tell its own changes from other desks'. (A desk on the embedded
-- file asks the file instead: PRAGMA data_version.)

CREATE OR REPLACE FUNCTION notify_rooms_changed() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('tarvane_rooms', pg_backend_pid()::text);
    RETURN NULL;
END
$$;

CREATE TRIGGER GuestInRecord_Notify
    AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON GuestInRecord
    FOR EACH STATEMENT EXECUTE FUNCTION notify_rooms_changed();

CREATE TRIGGER RoomInfo_Notify
    AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON RoomInfo
    FOR EACH STATEMENT EXECUTE FUNCTION notify_rooms_changed();
